#pragma once

#include <string>

#include "DownloadTypes.h"

// How a row of the download list stands, in the words the window's grid and log use.

// While its transfer runs.
inline constexpr const char* kRowRunning = "Baixando…";
// A row the command never reached: it was interrupted, or ended by an error before it.
inline constexpr const char* kRowNotTried = "Não tentado";

// How its transfer ended: "Baixado", "Pausado: …", "Encerrado: …" or "Não baixado: REASON".
std::string RowStatusText(const TDownloadOutcome& AOutcome);
