/*
 * Shared checks that run the structure update between two temporary databases with UTF8
 * connections. ExpectConverges requires a first run with no errors or warnings after which the
 * target's schema and catalog equal the master's, and then a second run that finds the target up
 * to date. ExpectWarnedEachRun covers a difference the update leaves in place: exactly one
 * warning, no total-success line, and the same single warning again on the next run.
 */
#include "Convergence.h"

#include <gtest/gtest.h>

#include "TempDatabase.h"
#include "UpdateRun.h"

namespace testsupport {

// Without AIntoOlder the target starts empty. CheckOlder, when the pair has one, inspects what the
// update did to the older target before the second run.
void ExpectConverges(const TPair& APair, bool AIntoOlder, const std::string& ACharset) {
  SCOPED_TRACE(std::string(APair.Name) +
               (AIntoOlder ? " (into an older target)" : " (into an empty target)"));
  TTempDatabase master(APair.Master, ACharset, "UTF8");
  TTempDatabase target(AIntoOlder ? APair.Target : "", ACharset, "UTF8");
  TUpdateOutcome first = RunStructureUpdate(master, target);
  EXPECT_TRUE(first.Errors.empty()) << first.LogText();
  EXPECT_EQ(first.WarningCount, 0) << first.LogText();
  EXPECT_EQ(ComparableSchema(target.Path()), ComparableSchema(master.Path())) << first.LogText();
  EXPECT_EQ(ComparableCatalog(target), ComparableCatalog(master)) << first.LogText();
  if (AIntoOlder && APair.CheckOlder) APair.CheckOlder(target);
  TUpdateOutcome second = RunStructureUpdate(master, target);
  EXPECT_TRUE(second.UpToDate()) << second.LogText();
}

void ExpectWarnedEachRun(const std::string& AMaster, const std::string& ATarget,
                         const std::string& AWarning, const std::string& ATargetCharset) {
  TTempDatabase master(AMaster, "WIN1252", "UTF8");
  TTempDatabase target(ATarget, ATargetCharset, "UTF8");
  TUpdateOutcome first = RunStructureUpdate(master, target);
  EXPECT_TRUE(first.Errors.empty()) << first.LogText();
  EXPECT_EQ(first.WarningCount, 1) << first.LogText();
  EXPECT_TRUE(first.LoggedFrom(AWarning)) << first.LogText();
  // A run that warned must not claim total success.
  EXPECT_FALSE(first.Logged("SUCESSO TOTAL: Todos os comandos foram aplicados sem falhas!"));
  TUpdateOutcome second = RunStructureUpdate(master, target);
  EXPECT_EQ(second.WarningCount, 1) << second.LogText();
}

}  // namespace testsupport
