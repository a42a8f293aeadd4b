/*
 * Attaches to a database with a user and password, asking for UTF-8 text; OpenOnce makes such an
 * attachment and closes it again straight away.
 */
#include "DatabaseCheck.h"

#include "TFbConnection.h"

void OpenWithLogin(fb::TFbConnection& AConnection, const std::string& ADatabase,
                   const TIsqlLogin& ALogin) {
  AConnection.SetDatabaseName(ADatabase);
  AConnection.Params() = {"user_name=" + ALogin.User, "password=" + ALogin.Password, "lc_ctype=UTF8"};
  AConnection.Open();
}

void OpenOnce(const std::string& ADatabase, const TIsqlLogin& ALogin) {
  fb::TFbConnection connection;
  OpenWithLogin(connection, ADatabase, ALogin);
  connection.Close();
}
