/*
 * Turns a run's progress into the operator's status text. Counts are grouped by thousands, each
 * phase gets its own phrase with an optional count, and the elapsed time is joined to the stage to
 * make one status line.
 */
#include "RunStatus.h"

#include "text/TextRules.h"

std::string GroupedCount(long long AValue) {
  std::string digits = std::to_string(AValue < 0 ? -AValue : AValue);
  // Dots go in from the right, so an insertion never shifts the places still to come. For example,
  // "1234567" gets a dot at 4 and then at 1, giving "1.234.567".
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, ".");
  return AValue < 0 ? "-" + digits : digits;
}

std::string StageText(TUpdatePhase APhase, const std::string& ADetail, int AValue, int AMaxValue) {
  std::string text;
  switch (APhase) {
    case TUpdatePhase::Comparing:
      text = ADetail.empty() ? "Comparando catálogos" : "Comparando catálogos: " + ADetail;
      break;
    case TUpdatePhase::BackingUp:
      text = ADetail.empty() ? "Fazendo backup" : "Fazendo backup " + ADetail;
      break;
    case TUpdatePhase::ApplyingDdl:
      text = "Aplicando DDL";
      break;
    case TUpdatePhase::RunningPsql:
      text = "Executando PSQL";
      break;
    case TUpdatePhase::Syncing:
      text = ADetail.empty() ? "Sincronizando" : "Sincronizando " + ADetail;
      // A running count without a total shows here only, so a sync never gets both this and the
      // count below: for example, 2000 and 0 give "Sincronizando UNIDADES 2.000".
      if (AMaxValue <= 0 && AValue > 0) text += " " + GroupedCount(AValue);
      break;
    case TUpdatePhase::Verifying:
      text = "Verificando o resultado";
      break;
  }
  if (AMaxValue > 0) text += " " + GroupedCount(AValue) + "/" + GroupedCount(AMaxValue);
  return text;
}

std::string ElapsedText(long long ASeconds) {
  if (ASeconds < 0) ASeconds = 0;
  // For example, 3723 seconds gives 1, 2 and 3, shown as "1:02:03"; under an hour, 725 shows as
  // "12:05".
  const long long hours = ASeconds / 3600, minutes = ASeconds / 60 % 60, seconds = ASeconds % 60;
  if (hours > 0) return Format("%lld:%02lld:%02lld", hours, minutes, seconds);
  return Format("%02lld:%02lld", minutes, seconds);
}

std::string StatusLine(const std::string& AStage, long long AElapsedSeconds) {
  return AStage + "  —  " + ElapsedText(AElapsedSeconds);
}
