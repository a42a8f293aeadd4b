#pragma once

#include <stdexcept>
#include <string>
#include <utility>

// The text the operator sees for every connection failure.
inline constexpr const char* kChangeLogConnectionErrorMessage = "Erro de Conexão";

// The change log could not be read although the server was reached (a missing table or
// column, a connection lost during the query), or a setting is not valid. The message is the
// server's or the client library's own text, or ours for a setting.
class EChangeLogError : public std::runtime_error {
 public:
  explicit EChangeLogError(const std::string& AMessage) : std::runtime_error(AMessage) {}
};

// The connection to the change-log server could not be opened: server unreachable, login
// refused, database unknown. The message is always "Erro de Conexão"; Detail() keeps the
// client library's reason for diagnosis. Neither ever holds the password.
class EChangeLogConnectionError : public std::runtime_error {
 public:
  explicit EChangeLogConnectionError(std::string ADetail)
      : std::runtime_error(kChangeLogConnectionErrorMessage), FDetail(std::move(ADetail)) {}
  const std::string& Detail() const { return FDetail; }

 private:
  std::string FDetail;
};
