#pragma once

#include <functional>
#include <string>

// One log line.
using TDBStructureUpdaterLogEvent = std::function<void(const std::string& AText)>;
// Progress: AValue counts from 0 up to AMaxValue.
using TDBStructureUpdaterProgressEvent = std::function<void(int AValue, int AMaxValue)>;
