/*
 * Builds change-log connection settings from the build-time constants, then lets each set
 * environment variable replace its field. The port and the TLS switch are checked as text, and any
 * bad value raises EChangeLogError. The built-in port goes through the same check, so a bad
 * constant fails at BuiltIn.
 */
#include "TChangeLogSettings.h"

#include <cstdlib>

#include "ChangeLogBuildSettings.h"
#include "EChangeLogError.h"

namespace {

// Digits only, 0 to 65535; an empty text is 0, the client library's default port.
unsigned ParsePort(const std::string& AText) {
  // The five-character limit keeps port*10 inside unsigned range, since the most it can reach is
  // 99999. After the first non-digit, valid stays false and no more digits are added. For example,
  // "8080" gives 8080, "65536" throws, "+80" throws, and "" gives 0. The message names the
  // environment variable even for the built-in value.
  unsigned port = 0;
  bool valid = AText.size() <= 5;
  for (char c : AText) {
    valid = valid && c >= '0' && c <= '9';
    if (valid) port = port * 10 + static_cast<unsigned>(c - '0');
  }
  if (!valid || port > 65535)
    throw EChangeLogError("QARN_CHANGELOG_PORT nao e uma porta valida: " + AText);
  return port;
}

// Only exactly "0" or "1" is accepted; "", "true" and " 1" throw.
bool ParseSwitch(const char* AVariable, const std::string& AText) {
  if (AText != "0" && AText != "1")
    throw EChangeLogError(std::string(AVariable) + " nao e 0 nem 1: " + AText);
  return AText == "1";
}

void Replace(const char* AVariable, std::string& AValue) {
  // A variable that is set but empty still replaces the value, because getenv returns non-null for
  // it.
  if (const char* value = std::getenv(AVariable)) AValue = value;
}

}  // namespace

TChangeLogSettings TChangeLogSettings::BuiltIn() {
  TChangeLogSettings settings;
  settings.Host = changelogbuild::kHost;
  settings.Port = ParsePort(changelogbuild::kPort);
  settings.Database = changelogbuild::kDatabase;
  settings.User = changelogbuild::kUser;
  settings.Password = changelogbuild::kPassword;
  settings.RequireTls = changelogbuild::kRequireTls;
  return settings;
}

TChangeLogSettings TChangeLogSettings::WithEnvironment(TChangeLogSettings AValues) {
  Replace("QARN_CHANGELOG_HOST", AValues.Host);
  // Port and TLS are parsed only when their variable is set; an unset one keeps the value passed
  // in.
  if (const char* port = std::getenv("QARN_CHANGELOG_PORT")) AValues.Port = ParsePort(port);
  Replace("QARN_CHANGELOG_DATABASE", AValues.Database);
  Replace("QARN_CHANGELOG_USER", AValues.User);
  Replace("QARN_CHANGELOG_PASSWORD", AValues.Password);
  if (const char* tls = std::getenv("QARN_CHANGELOG_REQUIRE_TLS"))
    AValues.RequireTls = ParseSwitch("QARN_CHANGELOG_REQUIRE_TLS", tls);
  return AValues;
}

TChangeLogSettings TChangeLogSettings::FromEnvironment() { return WithEnvironment(BuiltIn()); }
