#pragma once

#include <stdexcept>
#include <string>

// The system's own errors: a message text formatted from a fixed pattern, such as
// "Tabela %s nao tem chave primaria.". Database errors travel as fb::EFirebirdError.
class EUpdaterError : public std::runtime_error {
 public:
  explicit EUpdaterError(const std::string& message) : std::runtime_error(message) {}
};
