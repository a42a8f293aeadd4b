#pragma once

#include <utility>

// A new control carrying its name, so that it can be found by it (tests, screenshots).
template <typename TControl, typename... TArgs>
TControl* Named(const char* AName, TArgs&&... AArgs) {
  auto* control = new TControl(std::forward<TArgs>(AArgs)...);
  control->setObjectName(AName);
  return control;
}
