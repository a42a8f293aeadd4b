#pragma once

// Internal to the trigger pass: the parts of a CREATE TRIGGER statement rebuilt from the
// master's catalog.

#include <cstdint>
#include <string>

// The event words of a trigger type code: "BEFORE INSERT", "AFTER UPDATE OR DELETE" (one to
// three actions in any order), "ON CONNECT" and the other database events, "BEFORE CREATE
// TABLE OR DROP VIEW" or "AFTER ANY DDL STATEMENT"; empty for a code it does not know.
std::string TriggerEventText(std::int64_t ACode);

