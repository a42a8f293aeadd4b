#include "ErrorExplanation.h"

#include <regex>

#include "DatabaseName.h"
#include "platform/Platform.h"
#include "settings/TSettings.h"
#include "text/TextRules.h"

namespace {

bool Has(const std::string& AText, const char* APiece) {
  return AText.find(APiece) != std::string::npos;
}

// What kind of trouble an error message tells of, as far as an operator can act on it.
enum class TErrorCause {
  Other,
  NameMissing,        // no database name was given
  FileMissing,        // no file at that path
  NotADatabase,       // a file that is no Firebird database (or a damaged one)
  WrongLogin,         // the server refused the user name and password
  ServerUnreachable,  // no Firebird server answered at that host and port
  InUse,              // another process holds the file with an exclusive (embedded) attachment
  Shutdown,           // the database is shut down
  LoginCancelled,     // the operator cancelled the login dialog
  SameDatabase,       // master and target name the same database
  NoPrimaryKey,       // a table of the sync list has no key to match its rows by
  SyncListAmbiguous,  // the sync list has a key list that may have been cut short
  LockFolderDenied,   // the embedded engine's lock folder is closed to this user
  FileDenied,         // the database file is closed to this user
};

// Reads the cause from the message text of the client library, the server or the engine.
TErrorCause ClassifyError(const std::string& AMessage) {
  if (Has(AMessage, "Database name is missing")) return TErrorCause::NameMissing;
  if (Has(AMessage, "Operation cancelled at user's request")) return TErrorCause::LoginCancelled;
  if (Has(AMessage, "Master e target sao o mesmo banco")) return TErrorCause::SameDatabase;
  if (std::regex_search(AMessage, std::regex("^Tabela .* nao tem chave primaria\\.")))
    return TErrorCause::NoPrimaryKey;
  if (Has(AMessage, "Lista de tabelas ambigua em [DataSync] Tables")) return TErrorCause::SyncListAmbiguous;
  if (Has(AMessage, "operating system directive access failed") && Has(AMessage, "Permission denied"))
    return TErrorCause::LockFolderDenied;
  if (Has(AMessage, "Permission denied") || Has(AMessage, "no permission for read-write access"))
    return TErrorCause::FileDenied;
  if (Has(AMessage, "user name and password are not defined")) return TErrorCause::WrongLogin;
  if (Has(AMessage, "Unable to complete network request to host"))
    return TErrorCause::ServerUnreachable;
  if (Has(AMessage, "Database already opened with engine instance, incompatible with current"))
    return TErrorCause::InUse;
  if (std::regex_search(AMessage, std::regex("database .* shutdown"))) return TErrorCause::Shutdown;
  if (Has(AMessage, "No such file or directory")) return TErrorCause::FileMissing;
  if (Has(AMessage, "is not a valid database") ||
      Has(AMessage, "File size is less than expected") || Has(AMessage, "Is a directory") ||
      Has(AMessage, "unsupported on-disk structure"))
    return TErrorCause::NotADatabase;
  return TErrorCause::Other;
}

struct TAdvice {
  const char* Tried;  // what was tried and what came of it
  const char* Todo;   // what the operator can do about it
};

TAdvice AdviceFor(TErrorCause ACause) {
  switch (ACause) {
    case TErrorCause::FileMissing:
      return {"Foi tentado abrir o arquivo do banco, mas não há arquivo nesse caminho.",
              "Confira o caminho (pasta, nome e extensão .fdb) e se a pasta ou o disco de rede "
              "está acessível."};
    case TErrorCause::NotADatabase:
      return {
          "O arquivo foi aberto, mas não é um banco de dados Firebird (ou está danificado "
          "ou incompleto).",
          "Confira se o caminho aponta para o arquivo .fdb do banco, e não para um backup "
          "(.fbk) ou outro arquivo; um banco danificado precisa ser restaurado de um backup."};
    case TErrorCause::WrongLogin:
      return {"O servidor Firebird recusou o usuário e a senha.",
              "Informe o usuário e a senha deste banco nos campos User e Password do seu lado "
              "(Master ou Target) e clique de novo; confira também se esse usuário existe no "
              "servidor."};
    case TErrorCause::ServerUnreachable:
      return {
          "Foi tentada uma conexão com o servidor Firebird indicado no caminho, mas nenhum "
          "servidor respondeu.",
          "Confira o nome ou endereço do servidor e a porta (servidor/porta:caminho), se o "
          "servidor Firebird está em execução e se um firewall não bloqueia a porta (3050 "
          "por padrão)."};
    case TErrorCause::InUse:
      return {
          "O arquivo do banco está aberto por outro programa, que o usa de forma exclusiva "
          "(acesso embarcado, sem servidor).",
          "Feche o programa que usa este banco (o sistema, o isql, outra cópia do "
          "atualizador) ou use os dois pelo servidor (localhost:caminho) e tente de novo."};
    case TErrorCause::Shutdown:
      return {"O banco está desligado (shutdown) e não aceita conexões.",
              "Coloque o banco de volta em linha (gfix -online) e tente de novo."};
    case TErrorCause::FileDenied:
      return {"O arquivo do banco existe, mas este usuário do sistema não tem permissão de ler e "
              "gravar nele (ou na sua pasta).",
              "Peça ao administrador do computador acesso de leitura e gravação ao arquivo e à "
              "pasta, ou abra o banco pelo servidor Firebird (localhost:caminho)."};
    case TErrorCause::LoginCancelled:
      return {"O login do banco foi cancelado, e o banco não foi aberto.",
              "Clique de novo e informe o usuário e a senha."};
    default:
      return {"Não foi possível abrir este banco.",
              "Confira o caminho e se o banco está acessível; a mensagem abaixo diz o motivo."};
  }
}

std::string SideName(TDatabaseSide ASide) {
  return ASide == TDatabaseSide::Master ? "Banco master" : "Banco do cliente (Target)";
}

// Where the operator sets a side's path: the side's field, or its "…" (the master's is kept in
// the settings file at once).
std::string WhereThePathIsSet(TDatabaseSide ASide, const std::string& AIniFileName) {
  if (ASide == TDatabaseSide::Master)
    return "O caminho do master é o do campo Master: o botão \"…\" ao lado dele escolhe o "
           "arquivo e o grava no arquivo de configuração " +
           AIniFileName + " (seção [Databases], chave MasterDB).";
  return "O caminho do banco do cliente é o do campo Target (o botão \"…\" ao lado dele "
         "escolhe o arquivo).";
}

// The embedded engine's lock folder, as the message names it (its last line, "-/tmp/firebird/"),
// and what lets this user in.
std::string LockFolderAdvice(const std::string& AMessage) {
  std::string folder = platform::FirebirdLockFolder();
  std::smatch named;
  if (std::regex_search(AMessage, named, std::regex("\n-(/[^\n]*)\\s*$"))) folder = named[1].str();
  std::string group = platform::OwningGroup(folder);
  if (group.empty()) group = "firebird";
  const std::string user = platform::UserName();
  return "O Firebird embarcado (banco aberto direto do arquivo, sem servidor) guarda as suas "
         "travas na pasta " + folder + ", que é do grupo " + group + ", e o usuário " + user +
         " não está nesse grupo.\n"
         "Peça ao administrador do computador para incluí-lo: sudo adduser " + user + " " + group +
         "\nDepois saia da sessão e entre de novo: o grupo só vale a partir do próximo login. "
         "Ou abra o banco pelo servidor Firebird (localhost:caminho).\n";
}

TErrorExplanation OpeningError(const TUpdateResult& AResult, TErrorCause ACause,
                               const std::string& AIniFileName) {
  TErrorExplanation explanation;
  explanation.Subject = SideName(AResult.ErrorSide);
  explanation.DetailCaption = "Mensagem do Firebird:";
  explanation.Detail = AResult.ErrorMessage;
  const std::string path =
      AResult.ErrorDatabase.empty() ? "(nenhum caminho informado)" : AResult.ErrorDatabase;
  explanation.Text = explanation.Subject + ": " + path + "\n";
  if (ACause == TErrorCause::LockFolderDenied) {
    explanation.Text += LockFolderAdvice(AResult.ErrorMessage);
    return explanation;
  }
  if (ACause == TErrorCause::NameMissing) {
    explanation.Text += "Nenhum caminho foi informado para este banco.\n" +
                        WhereThePathIsSet(AResult.ErrorSide, AIniFileName) + "\n";
    return explanation;
  }
  const TAdvice advice = AdviceFor(ACause);
  explanation.Text += std::string(advice.Tried) + "\n" + advice.Todo + "\n";
  if (ACause == TErrorCause::FileMissing || ACause == TErrorCause::NotADatabase)
    explanation.Text += WhereThePathIsSet(AResult.ErrorSide, AIniFileName) + "\n";
  return explanation;
}

}  // namespace

TErrorExplanation ExplainError(const TUpdateResult& AResult, const TUpdateRequest& ARequest) {
  const TErrorCause cause = ClassifyError(AResult.ErrorMessage);
  if (AResult.ErrorSide != TDatabaseSide::None)
    return OpeningError(AResult, cause, ARequest.IniFileName);

  TErrorExplanation explanation;
  explanation.Detail = AResult.ErrorMessage;
  explanation.DetailCaption = "Mensagem:";
  if (AResult.BackupFailed) {
    // The window's own terms: its checkbox, and a folder chosen with the box's button (a
    // server's folder is a path on the server, which no file dialog here can show).
    explanation.Subject = "Backup antes da atualização";
    explanation.Detail = AResult.BackupFailure;
    explanation.DetailCaption = "Detalhes:";
    explanation.Text =
        "Banco do cliente (Target): " + ARequest.TargetDB + "\n" +
        "O backup do banco antes da atualização falhou, e nada foi aplicado ao banco.\n" +
        (fb::IsServerDatabaseName(ARequest.TargetDB)
             ? "Para atualizar sem backup, desmarque \"Fazer backup antes de atualizar\"; para "
               "outra pasta do servidor, informe-a em " + ARequest.IniFileName +
                   ", seção [Backup], chave Folder.\n"
             : std::string("Escolha outra pasta para o backup com o botão \"") + kChooseBackupFolder +
                   "\", ou desmarque \"Fazer backup antes de atualizar\" para atualizar sem "
                   "backup.\n");
    return explanation;
  }
  if (cause == TErrorCause::NoPrimaryKey) {
    std::smatch table;
    std::regex_search(AResult.ErrorMessage, table,
                      std::regex("^Tabela (.*) nao tem chave primaria"));
    const TSyncKeyAdvice advice =
        SyncKeyAdvice(ARequest.IniFileName, table[1].str(), "COLUNA1,COLUNA2");
    explanation.Subject = "Sincronização de dados";
    explanation.Text =
        "Sincronização de dados: tabela " + table[1].str() + "\n" +
        "A estrutura foi atualizada, mas os registros desta tabela (e das seguintes da lista) "
        "não foram copiados: a tabela não tem chave primária no master, e nenhuma coluna-chave "
        "foi informada para ela.\n"
        "Informe as colunas-chave em " + ARequest.IniFileName + ", seção [" + advice.Section +
        "], trocando COLUNA1,COLUNA2 pelas colunas que identificam cada registro:\n" +
        advice.Key + "=" + advice.Value + "\n"
        "ou crie a chave primária no master.\n";
    return explanation;
  }
  if (cause == TErrorCause::SyncListAmbiguous) {
    explanation.Subject = "Sincronização de dados";
    explanation.Text =
        "Sincronização de dados: lista de tabelas de " + ARequest.IniFileName + "\n" +
        "Nada foi aplicado: a lista de tabelas da seção [DataSync], chave Tables, tem uma tabela "
        "com colunas-chave sem aspas, seguida de um nome que pode ser outra coluna-chave ou "
        "outra tabela.\n"
        "Escreva cada tabela com as suas colunas-chave entre aspas duplas, como a mensagem "
        "abaixo mostra, e clique de novo.\n";
    return explanation;
  }
  if (cause == TErrorCause::SameDatabase) {
    explanation.Subject = "Banco do cliente (Target)";
    explanation.Text =
        "Banco do cliente (Target): " + ARequest.TargetDB + "\n" +
        "O master e o banco do cliente são o mesmo banco: nada foi comparado nem aplicado.\n"
        "Informe no campo Target o banco do cliente, não o master.\n";
    return explanation;
  }
  explanation.Subject = "Atualização";
  explanation.Text =
      "A atualização parou com um erro. O que já foi aplicado ao banco do cliente fica; uma nova "
      "atualização continua do ponto em que esta parou.\n";
  return explanation;
}

std::string LockFolderAdviceFor(const std::string& AMessage) {
  return ClassifyError(AMessage) == TErrorCause::LockFolderDenied ? LockFolderAdvice(AMessage) : "";
}
