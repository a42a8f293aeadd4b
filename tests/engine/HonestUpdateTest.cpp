// An update never reports more than what happened: every case here once ended with
// success while statements were lost or came out different.

#include <gtest/gtest.h>

#include "UpdateRun.h"

using namespace testsupport;

namespace {

TEST(HonestUpdate, CommentsInSourcesLoseNoStatement) {
  TTempDatabase master(
      "CREATE TABLE NEWT (ID INTEGER, A INTEGER DEFAULT 0 -- it's zero\n"
      ", B INTEGER DEFAULT /* x; */ 0, C VARCHAR(10) DEFAULT 'x' -- trailing\n"
      ");\n"
      "CREATE TABLE OLDT (ID INTEGER, A INTEGER DEFAULT 1 -- it's one\n"
      ", B INTEGER DEFAULT 2 -- two\n"
      ");\n"
      "CREATE GENERATOR G_AFTER;\n"
      "CREATE TABLE LAST_T (ID INTEGER);\n");
  TTempDatabase target("CREATE TABLE OLDT (ID INTEGER);");
  TUpdateOutcome first = RunStructureUpdate(master, target);
  EXPECT_TRUE(first.Errors.empty()) << first.LogText();
  EXPECT_TRUE(first.Logged("SUCESSO TOTAL: Todos os comandos foram aplicados sem falhas!"));

  std::string schema = ExtractSchema(target.Path());
  for (const char* expected :
       {"A INTEGER DEFAULT 0 -- it's zero", "B INTEGER DEFAULT /* x; */ 0",
        "A INTEGER DEFAULT 1 -- it's one", "B INTEGER DEFAULT 2 -- two", "CREATE TABLE LAST_T",
        "CREATE GENERATOR G_AFTER"})
    EXPECT_NE(schema.find(expected), std::string::npos) << expected << "\n" << schema;
  EXPECT_TRUE(RunStructureUpdate(master, target).UpToDate());
}

}  // namespace
