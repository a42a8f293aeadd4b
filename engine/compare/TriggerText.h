#pragma once

// Internal to the trigger pass: the parts of a CREATE TRIGGER statement rebuilt from the
// master's catalog.

#include <string>

// The event words of a trigger type code ("BEFORE INSERT", ...); empty for a code the
// engine does not rebuild.
std::string TriggerEventText(long ACode);

// The master's trigger source made fit for the target: no-break spaces become plain
// spaces, and CHAR_LENGTH (any letter case) becomes STRLEN where it stands as a whole word
// in code (not inside string literals, quoted identifiers or comments). Then trimmed.
std::string RewriteTriggerSource(const std::string& ASource);
