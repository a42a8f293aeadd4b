#include "SystemErrorText.h"

#include <cerrno>
#include <cstring>

#include "text/TextRules.h"

std::string SystemErrorText(int AErrno) {
  switch (AErrno) {
    case EACCES:
    case EPERM:
      return "permissão negada";
    case ENOENT:
      return "a pasta não existe";
    case ENOTDIR:
      return "uma parte do caminho é um arquivo, não uma pasta";
    case EEXIST:
      return "já existe um arquivo com esse nome";
    case EISDIR:
      return "já existe uma pasta com esse nome";
    case ENOSPC:
      return "o disco está cheio";
    case EDQUOT:
      return "a cota de disco do usuário acabou";
    case EFBIG:
      return "o arquivo passou do tamanho que o disco aceita";
    case EROFS:
      return "o disco é somente leitura";
    case ENAMETOOLONG:
      return "o nome é longo demais";
    case EIO:
      return "erro de leitura ou gravação no disco";
    default:
      return Format("erro do sistema %d (%s)", AErrno, std::strerror(AErrno));
  }
}
