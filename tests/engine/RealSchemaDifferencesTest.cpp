// What third-party schemas hold that an update must carry over faithfully: collations a
// computed column or a widened domain keeps, sources copied as they are, UDFs passed in every
// way Firebird stores, routines that call each other, parameters typed by the server's own
// domains. Each pair converges into an empty and an older target, as a user checks it.

#include <gtest/gtest.h>

#include "Convergence.h"
#include "TempDatabase.h"
#include "UpdateRun.h"

using namespace testsupport;

namespace {

// Cyrillic text sorted by its own collation, in a WIN1251 database.
const TPair kCollations[] = {
    {"a computed column keeps the collation its operands give it",
     "CREATE TABLE PERSON (ID INTEGER, ALIAS VARCHAR(40) COLLATE PXW_CYRL, NAME VARCHAR(180) COLLATE "
     "PXW_CYRL,\n"
     "  FULLNAME COMPUTED BY (COALESCE(ALIAS, '') || ' ' || COALESCE(NAME, '')),\n"
     "  TAG COMPUTED BY (UPPER(ALIAS)), N COMPUTED BY (ID * 2), PLAIN VARCHAR(50) COMPUTED BY (ID));\n"
     // Made before the function its expression calls: uncomputed at first, then computed.
     "SET TERM ^ ;\nCREATE FUNCTION F_MARK RETURNS VARCHAR(3) AS BEGIN RETURN '*'; END^\nSET TERM ; ^\n"
     "CREATE TABLE MARKED (ALIAS VARCHAR(40) COLLATE PXW_CYRL, M COMPUTED BY (ALIAS || F_MARK()));\n",
     // As an update that wrote the type before COMPUTED BY left it: the default collation.
     "CREATE TABLE PERSON (ID INTEGER, ALIAS VARCHAR(40) COLLATE PXW_CYRL, NAME VARCHAR(180) COLLATE "
     "PXW_CYRL,\n"
     "  FULLNAME VARCHAR(221) COMPUTED BY (COALESCE(ALIAS, '') || ' ' || COALESCE(NAME, '')),\n"
     "  TAG VARCHAR(40) COMPUTED BY (UPPER(ALIAS)), N COMPUTED BY (ID * 2), PLAIN VARCHAR(50) "
     "COMPUTED BY (ID));\n"},
    {"a widened domain keeps its collation, with the key on its column",
     "CREATE DOMAIN DTEL VARCHAR(40) CHARACTER SET WIN1251 COLLATE PXW_CYRL;\n"
     "CREATE DOMAIN DCODE VARCHAR(20) CHARACTER SET WIN1251 NOT NULL COLLATE PXW_CYRL;\n"
     "CREATE TABLE PHONE (CODE DCODE PRIMARY KEY, TEL DTEL, OWN DTEL COLLATE WIN1251_UA);\n"
     "SET TERM ^ ;\nCREATE PROCEDURE P_TEL (T DTEL) RETURNS (R DTEL) AS BEGIN R = T; SUSPEND; END^\n"
     "SET TERM ; ^\n",
     "CREATE DOMAIN DTEL VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL;\n"
     "CREATE DOMAIN DCODE VARCHAR(10) CHARACTER SET WIN1251 NOT NULL COLLATE PXW_CYRL;\n"
     "CREATE TABLE PHONE (CODE DCODE PRIMARY KEY, TEL DTEL, OWN DTEL COLLATE WIN1251_UA);\n"
     "INSERT INTO PHONE VALUES ('a', '123', '456');\n"
     "SET TERM ^ ;\nCREATE PROCEDURE P_TEL (T DTEL) RETURNS (R DTEL) AS BEGIN R = T; SUSPEND; END^\n"
     "SET TERM ; ^\n",
     [](const TTempDatabase& ATarget) {
       // The row exists only in the older target, where DTEL was VARCHAR(20) and DCODE
       // VARCHAR(10); reading 123/456 back through the key column shows both columns' values
       // survived the widening of their domains.
       EXPECT_EQ(ATarget.QueryText("SELECT TEL || '/' || OWN FROM PHONE WHERE CODE = 'a'"), "123/456");
     }},
};

// Pairs whose master text must reach the target exactly as written: a non-ASCII literal,
// procedures that call each other, and parameters typed by system domains. The older target of the
// last pair declares the base types instead, so the update has to put the domain names back.
const TPair kSources[] = {
    {"a trigger calling CHAR_LENGTH, with a no-break space in a literal, arrives as it is",
     "CREATE TABLE T (S VARCHAR(20), N INTEGER, NB VARCHAR(5));\n"
     "SET TERM ^ ;\n"
     "CREATE TRIGGER TRG_LEN FOR T BEFORE INSERT AS BEGIN NEW.N = CHAR_LENGTH(NEW.S); "
     "NEW.NB = 'a\xC2\xA0" "b'; END^\n"
     "SET TERM ; ^\n",
     "CREATE TABLE T (S VARCHAR(20), N INTEGER, NB VARCHAR(5));\n"
     "SET TERM ^ ;\nCREATE TRIGGER TRG_LEN FOR T BEFORE INSERT AS BEGIN NEW.N = 0; END^\nSET TERM ; ^\n",
     [](const TTempDatabase& ATarget) {
       // The insert fires the trigger; with the older target's body N would be 0, so the next
       // check tells which body is installed.
       ATarget.Run("INSERT INTO T (S) VALUES ('abcd');", "UTF8");
       // CHAR_LENGTH of 'abcd' is 4, a value only the master's body sets.
       EXPECT_EQ(ATarget.QueryText("SELECT N FROM T"), "4");
       // IIF yields the marker only on an exact match and otherwise the stored value itself, so a
       // failure shows what the no-break space arrived as.
       EXPECT_EQ(ATarget.QueryText("SELECT IIF(NB = 'a\xC2\xA0" "b', 'as written', NB) FROM T"), "as written");
     }},
    {"procedures selected from by the routines they call are created together",
     "SET TERM ^ ;\n"
     // SP_A_LIST comes first in the plan; SP_B selects from it while it is still a stub.
     "CREATE PROCEDURE SP_A_LIST (N INTEGER) RETURNS (R INTEGER) AS BEGIN SUSPEND; END^\n"
     "CREATE PROCEDURE SP_B (N INTEGER) AS DECLARE R INTEGER; BEGIN\n"
     "  FOR SELECT R FROM SP_A_LIST(:N) INTO :R DO R = R + 1;\n"
     "END^\n"
     "ALTER PROCEDURE SP_A_LIST (N INTEGER) RETURNS (R INTEGER) AS BEGIN\n"
     "  R = N; SUSPEND;\n"
     "  IF (N > 0) THEN EXECUTE PROCEDURE SP_B (N - 1);\n"
     "END^\n"
     "SET TERM ; ^\n",
     ""},
    {"parameters and columns typed by the server's own domains keep their declaration",
     "CREATE TABLE T (X RDB$EXCEPTION_NAME);\n"
     "SET TERM ^ ;\n"
     "CREATE PROCEDURE P_SYS (A_EXC_NAME RDB$EXCEPTION_NAME, B TYPE OF COLUMN "
     "RDB$RELATIONS.RDB$RELATION_NAME,\n"
     "  C TYPE OF RDB$EXCEPTION_NAME) RETURNS (R RDB$EXCEPTION_NAME) AS BEGIN R = A_EXC_NAME; SUSPEND; "
     "END^\n"
     "CREATE FUNCTION F_SYS (A RDB$EXCEPTION_NAME, B TYPE OF COLUMN RDB$RELATIONS.RDB$RELATION_NAME)\n"
     "  RETURNS RDB$EXCEPTION_NAME AS BEGIN RETURN A; END^\n"
     "SET TERM ; ^\n",
     // As an update that wrote the base types left them.
     "CREATE TABLE T (X CHAR(31) CHARACTER SET UNICODE_FSS);\n"
     "SET TERM ^ ;\n"
     "CREATE PROCEDURE P_SYS (A_EXC_NAME CHAR(31) CHARACTER SET UNICODE_FSS, B CHAR(31) CHARACTER "
     "SET UNICODE_FSS,\n"
     "  C CHAR(31) CHARACTER SET UNICODE_FSS) RETURNS (R CHAR(31) CHARACTER SET UNICODE_FSS) AS "
     "BEGIN R = A_EXC_NAME; SUSPEND; END^\n"
     "SET TERM ; ^\n"},
};

// Every way Firebird 3 stores an argument's and a result's passing.
const TPair kUdfs[] = {
    {"UDFs passing BLOBs, descriptors, NULL and results freed after the call",
     "DECLARE EXTERNAL FUNCTION G_BLOB_SIZE BLOB RETURNS INTEGER BY VALUE ENTRY_POINT 'gbs' MODULE_NAME "
     "'m';\n"
     "DECLARE EXTERNAL FUNCTION F_NULLS INTEGER NULL, BLOB NULL, CSTRING(10) NULL RETURNS INTEGER BY "
     "VALUE ENTRY_POINT 'n' MODULE_NAME 'm';\n"
     "DECLARE EXTERNAL FUNCTION F_DESC INTEGER BY DESCRIPTOR RETURNS INTEGER BY DESCRIPTOR ENTRY_POINT "
     "'d' MODULE_NAME 'm';\n"
     "DECLARE EXTERNAL FUNCTION F_DESC_FREE INTEGER RETURNS INTEGER BY DESCRIPTOR FREE_IT ENTRY_POINT "
     "'df' MODULE_NAME 'm';\n"
     "DECLARE EXTERNAL FUNCTION F_FREE CSTRING(10) RETURNS CSTRING(10) FREE_IT ENTRY_POINT 'f' "
     "MODULE_NAME 'm';\n"
     "DECLARE EXTERNAL FUNCTION F_BLOB_PARAM BLOB, BLOB RETURNS PARAMETER 2 ENTRY_POINT 'bp' "
     "MODULE_NAME 'm';\n"
     "DECLARE EXTERNAL FUNCTION F_BLOB_RESULT INTEGER RETURNS BLOB ENTRY_POINT 'br' MODULE_NAME 'm';\n"
     "DECLARE EXTERNAL FUNCTION F_BLOB_FREE INTEGER RETURNS BLOB FREE_IT ENTRY_POINT 'bf' MODULE_NAME "
     "'m';\n",
     // The same declarations, and some passing their arguments otherwise.
     "DECLARE EXTERNAL FUNCTION G_BLOB_SIZE BLOB RETURNS INTEGER BY VALUE ENTRY_POINT 'gbs' MODULE_NAME "
     "'m';\n"
     "DECLARE EXTERNAL FUNCTION F_NULLS INTEGER, BLOB, CSTRING(10) RETURNS INTEGER BY VALUE "
     "ENTRY_POINT 'n' MODULE_NAME 'm';\n"
     "DECLARE EXTERNAL FUNCTION F_DESC INTEGER RETURNS INTEGER ENTRY_POINT 'd' MODULE_NAME 'm';\n"
     "DECLARE EXTERNAL FUNCTION F_BLOB_PARAM BLOB, BLOB RETURNS PARAMETER 2 ENTRY_POINT 'bp' "
     "MODULE_NAME 'm';\n"
     "DECLARE EXTERNAL FUNCTION F_BLOB_FREE INTEGER RETURNS BLOB ENTRY_POINT 'bf' MODULE_NAME 'm';\n"},
};

// Each pair converges twice, into an empty target and into the pair's older schema, with WIN1251
// given for the Cyrillic collations.
TEST(RealSchemaDifferences, CollationsOfComputedColumnsAndWidenedDomainsAreKept) {
  for (const auto& pair : kCollations)
    for (bool older : {false, true}) ExpectConverges(pair, older, "WIN1251");
}

// Both target kinds again; the procedure pair has no check of its own, so for it only convergence
// is tested.
TEST(RealSchemaDifferences, SourcesAndParametersAreTheMasters) {
  for (const auto& pair : kSources)
    for (bool older : {false, true}) ExpectConverges(pair, older);
}

// The older target drops NULL, BY DESCRIPTOR and FREE_IT from some declarations and lacks
// F_DESC_FREE, F_FREE and F_BLOB_RESULT, so convergence requires the passing mode to be compared,
// not only names and types.
TEST(RealSchemaDifferences, UdfsPassedInEveryWayAreDeclaredAndCompared) {
  for (const auto& pair : kUdfs)
    for (bool older : {false, true}) ExpectConverges(pair, older);
}

// A target-only CHECK is reported, not dropped; the second run finding nothing to do while still
// listing CK_OWN shows it was kept.
TEST(RealSchemaDifferences, ACheckOnlyTheTargetHasIsListed) {
  // The master's check went from C > 6 to C > 66: the target keeps its own, and says so.
  TTempDatabase master("CREATE TABLE T (C INTEGER CHECK (C > 66), D INTEGER CONSTRAINT CK_D CHECK (D > 0));");
  // CK_D is added by name with the master's condition, so it matches; C > 6 gets a server-made
  // INTEG_ name and CK_OWN a name the master lacks.
  TTempDatabase target(
      "CREATE TABLE T (C INTEGER CHECK (C > 6), D INTEGER CONSTRAINT CK_OWN CHECK (D > 1));\n"
      "ALTER TABLE T ADD CONSTRAINT CK_D CHECK (D > 0);");
  TUpdateOutcome first = RunStructureUpdate(master, target);
  EXPECT_TRUE(first.Errors.empty()) << first.LogText();
  // Listing a target-only check counts as neither an error nor a warning.
  EXPECT_EQ(first.WarningCount, 0) << first.LogText();
  // The unnamed check's name is made by the server, so it is read back: the first INTEG_ check in
  // name order is taken as the target's own C > 6.
  const std::string integ = target.QueryText(
      "SELECT TRIM(RDB$CONSTRAINT_NAME) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_TYPE = "
      "'CHECK' AND RDB$CONSTRAINT_NAME STARTING WITH 'INTEG_' ORDER BY RDB$CONSTRAINT_NAME ROWS 1");
  // The listing carries the check's name, its table and its source.
  EXPECT_TRUE(first.Logged("Somente no cliente: check " + integ + " (tabela T): CHECK (C > 6)"))
      << first.LogText();
  EXPECT_TRUE(first.Logged("Somente no cliente: check CK_OWN (tabela T): CHECK (D > 1)")) << first.LogText();
  // CK_D has the same name and condition in both, so no log line may even begin with its listing.
  EXPECT_FALSE(first.LoggedFrom("Somente no cliente: check CK_D")) << first.LogText();
  // A second run must find nothing to write, and the target-only check is listed again.
  TUpdateOutcome second = RunStructureUpdate(master, target);
  EXPECT_TRUE(second.UpToDate()) << second.LogText();
  EXPECT_TRUE(second.Logged("Somente no cliente: check CK_OWN (tabela T): CHECK (D > 1)")) << second.LogText();
}

}  // namespace
