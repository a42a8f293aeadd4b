#include <gtest/gtest.h>

#include "TempDatabase.h"
#include "platform/Platform.h"
#include "service/ErrorExplanation.h"

using testsupport::TTempFolder;

namespace {

// What the box says of the errors an ordinary user's account meets on a file it may not use:
// the lock folder of the embedded engine (its folder, its group and the command that lets the
// user in), and the database file itself.
TEST(ErrorExplanation, AFolderOrFileTheUserMayNotUseSaysWhatLetsThemIn) {
  TTempFolder folder;
  const std::string lockFolder = folder.Path();
  const std::string group = platform::OwningGroup(lockFolder);
  const std::string user = platform::UserName();
  ASSERT_FALSE(group.empty());
  const struct {
    std::string Message;
    std::vector<std::string> Said;
  } cases[] = {
      {"operating system directive access failed\n-Permission denied\n-" + lockFolder,
       {"Banco do cliente (Target): /dados/cliente.fdb\n", "travas na pasta " + lockFolder + ",",
        "do grupo " + group + ",", "sudo adduser " + user + " " + group + "\n",
        "próximo login"}},
      {"I/O error during \"open\" operation for file \"/dados/cliente.fdb\"\n-Error while trying "
       "to open file\n-Permission denied",
       {"não tem permissão de ler e gravar", "localhost:caminho"}},
      {"no permission for read-write access to database /dados/cliente.fdb",
       {"não tem permissão de ler e gravar"}},
  };
  for (const auto& c : cases) {
    TUpdateResult result;
    result.ErrorMessage = c.Message;
    result.ErrorSide = TDatabaseSide::Target;
    result.ErrorDatabase = "/dados/cliente.fdb";
    const TErrorExplanation explanation = ExplainError(result, TUpdateRequest());
    EXPECT_EQ(explanation.Subject, "Banco do cliente (Target)");
    EXPECT_EQ(explanation.Detail, c.Message);
    for (const std::string& said : c.Said)
      EXPECT_NE(explanation.Text.find(said), std::string::npos) << said << "\n" << explanation.Text;
    // The command line gives the same advice for the lock folder, and none for the file.
    const std::string advice = LockFolderAdviceFor(c.Message);
    EXPECT_EQ(advice.empty(), &c != &cases[0]) << advice;
    if (!advice.empty()) EXPECT_NE(explanation.Text.find(advice), std::string::npos);
  }
}

}  // namespace
