#pragma once

#include <QString>

// Writes AText to a new or replaced file as UTF-8, every line ended by CR LF as in the other
// files the program writes. Returns empty text, or why the file could not be written.
QString SaveTextFile(const QString& AFileName, const QString& AText);
