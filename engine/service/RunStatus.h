#pragma once

#include <string>

#include "UpdaterEvents.h"

// A count as the operator reads it: thousands grouped with a full stop ("1.100").
std::string GroupedCount(long long AValue);

// Where a run stands, in words (Portuguese, UTF-8): "Comparando catálogos: lendo o master
// 3/13", "Comparando catálogos 250/1.218", "Fazendo backup 3,2 MB", "Aplicando DDL 120/845",
// "Executando PSQL 35/1.100", "Sincronizando UNIDADES 2.000/20.000". The count is left out when
// the phase has none (AMaxValue 0); a sync with rows but no total says how many so far.
// ADetail is the comparison's step while comparing, the size written so far while backing up,
// the table's name while syncing, as UTF-8.
std::string StageText(TUpdatePhase APhase, const std::string& ADetail, int AValue, int AMaxValue);

// Time since a run started: "00:42", "12:05", "1:02:03".
std::string ElapsedText(long long ASeconds);

// The status line under the progress bar: the stage and the time since the run started.
std::string StatusLine(const std::string& AStage, long long AElapsedSeconds);
