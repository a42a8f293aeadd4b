#include "RowStatus.h"

std::string RowStatusText(const TDownloadOutcome& AOutcome) {
  switch (AOutcome.Result) {
    case TDownloadResult::Completed:
      return "Baixado";
    case TDownloadResult::Paused:
      return "Pausado: o arquivo parcial fica para o próximo Download";
    case TDownloadResult::Stopped:
      return "Encerrado: o arquivo parcial foi excluído";
    case TDownloadResult::Failed:
      break;
  }
  return "Não baixado: " + AOutcome.Reason;
}
