#include <gtest/gtest.h>

#include <fstream>

#include "EUpdaterError.h"
#include "TempDatabase.h"
#include "fleet/FleetTargets.h"

using namespace testsupport;

namespace {

TEST(FleetTargets, ReadsTheThreeFormsAndSkipsCommentsAndBlankLines) {
  TTempFolder folder;
  std::ofstream(folder.Path() + "alpha.ini") << "[Login]\nUser=ALPHA\nPassword=segredo\n";
  std::ofstream(folder.Path() + "user-only.ini") << "[login]\nuser=BETA\n";
  const std::string file = folder.Path() + "targets.txt";
  // A byte-order mark, CR LF endings, blanks around the columns.
  std::ofstream(file) << "\xEF\xBB\xBF# fleet\r\n\r\n  alpha \t server:/data/a.fdb\t alpha.ini\r\n"
                      << "/data/clientes/CLIENTE-B.FDB\r\n   # indented comment\r\n"
                      << "beta\tbeta-host/3051:C:\\dados\\b.fdb\tuser-only.ini\r\nsrv:alias\n";
  auto targets = ReadFleetTargets(file);
  ASSERT_EQ(targets.size(), 4u);
  EXPECT_EQ(targets[0].Name, "alpha");
  EXPECT_EQ(targets[0].Database, "server:/data/a.fdb");
  EXPECT_EQ(targets[0].Line, 3);
  EXPECT_EQ(targets[0].User, "ALPHA");
  EXPECT_EQ(targets[0].Password, "segredo");
  EXPECT_EQ(targets[1].Name, "CLIENTE-B.FDB");
  EXPECT_FALSE(targets[1].User.has_value());
  EXPECT_EQ(targets[2].User, "BETA");
  EXPECT_FALSE(targets[2].Password.has_value()) << "the fleet's password fills in";
  EXPECT_EQ(targets[3].Name, "alias");
}

TEST(FleetTargets, NamesMustServeAsFileNames) {
  for (const std::string name :
       {"a/b", "a\\b", "..", ".hidden", "ends.", "ends ", "a:b", "a*b", "a|b", "a<b"})
    EXPECT_FALSE(InvalidTargetNameReason(name).empty()) << name;
  // Bytes no JSON parser takes as UTF-8: a surrogate, an overlong form, a lead byte past F4.
  for (const std::string name : {"a\xED\xA0\x80", "a\xC0\xAF", "a\xF5\x80\x80\x80"})
    EXPECT_EQ(InvalidTargetNameReason(name), "o nome nao e texto UTF-8") << name;
  for (const std::string name : {"cliente 01", "São Paulo", "a.b", "A-B_c"})
    EXPECT_EQ(InvalidTargetNameReason(name), "") << name;
  EXPECT_EQ(TargetNameFromDatabase("C:\\dados\\x.fdb"), "x.fdb");
  EXPECT_EQ(TargetNameFromDatabase("host/3050:/srv/y.fdb"), "y.fdb");
}

TEST(FleetTargets, NamesWhoseReportFilesWouldMeetAreRefusedWithTheirLine) {
  TTempFolder folder;
  const struct {
    std::string First, Second, File;
  } cases[] = {
      // a's failure log is the log of "a.erros_atualizacao".
      {"a", "a.erros_atualizacao", "a.erros_atualizacao.log"},
      {"a.erros_atualizacao", "a", "a.erros_atualizacao.log"},
      // Windows takes both for one file; the fleet compares names as it does.
      {"Loja", "loja.erros_atualizacao", "loja.erros_atualizacao.log"},
  };
  for (const auto& c : cases) {
    const std::string file = folder.Path() + "targets.txt";
    std::ofstream(file) << "# two names, one file\n" << c.First << "\t/data/1.fdb\n"
                        << c.Second << "\t/data/2.fdb\n";
    try {
      ReadFleetTargets(file);
      ADD_FAILURE() << c.First << " and " << c.Second << " taken";
    } catch (const EUpdaterError& error) {
      EXPECT_EQ(std::string(error.what()),
                "Arquivo de alvos " + file + ", linha 3: o nome " + c.Second +
                    " daria o arquivo de relatorio " + c.File + ", que ja e do banco da linha 2");
    }
  }
}

TEST(FleetTargets, ASettingsFileWithoutALoginIsAnError) {
  TTempFolder folder;
  std::ofstream(folder.Path() + "empty.ini") << "[Databases]\nMasterDB=x\n";
  const std::string file = folder.Path() + "targets.txt";
  std::ofstream(file) << "a\t/data/a.fdb\tempty.ini\n";
  try {
    ReadFleetTargets(file);
    FAIL() << "no error";
  } catch (const EUpdaterError& error) {
    EXPECT_NE(std::string(error.what()).find(file + ", linha 1: o arquivo de configuracao"),
              std::string::npos)
        << error.what();
  }
  EXPECT_THROW(ReadFleetTargets(folder.Path() + "none.txt"), EUpdaterError);
}

TEST(FleetTargets, ReportsShowDatabaseNamesWithoutCredentials) {
  EXPECT_EQ(DatabaseForReport("inet://sysdba:segredo@host:3050//data/x.fdb"),
            "inet://host:3050//data/x.fdb");
  EXPECT_EQ(DatabaseForReport("host:/data/a@b.fdb"), "host:/data/a@b.fdb");
  EXPECT_EQ(DatabaseForReport("/data/x.fdb"), "/data/x.fdb");
}

}  // namespace
