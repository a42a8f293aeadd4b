// What the reader gives a server it cannot trust: no password in clear, TLS whenever there is
// some, and no more memory than a change log needs.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ChangeLogServer.h"
#include "ClearPasswordServer.h"
#include "EChangeLogError.h"
#include "ScopedEnvironment.h"
#include "TChangeLogReader.h"
#include "TestCertificate.h"

using namespace testsupport;

namespace {

constexpr const char* kSecret = "Segredo-claro-42";

bool Has(const std::string& AText, const std::string& APart) {
  return AText.find(APart) != std::string::npos;
}

// The connection failure of a read, or a test failure when the read connected.
std::string ConnectionFailure(const TChangeLogSettings& ASettings) {
  TChangeLogReader reader;
  try {
    reader.Read(ASettings);
  } catch (const EChangeLogConnectionError& error) {
    return error.Detail();
  }
  ADD_FAILURE() << "connected";
  return {};
}

TEST(ChangeLogReaderLogin, AServerThatAsksForTheClearPasswordGetsNoPassword) {
  TClearPasswordServer server;
  const std::string reason =
      ConnectionFailure({"127.0.0.1", server.Port(), "qarn_changelog", "qarn_reader", kSecret});
  EXPECT_TRUE(Has(reason, "restricted_auth")) << reason;
  const std::string received = server.Received();
  EXPECT_TRUE(Has(received, "qarn_reader"));  // the login was sent, with its hash
  EXPECT_FALSE(Has(received, kSecret));
}

// A change-log server of this test's own that offers TLS with a certificate the system does
// not trust, and takes rows of up to 64 MB.
class ChangeLogReaderOnTlsServer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string missing = TMariaDbServer::MissingPrograms(); !missing.empty())
      GTEST_SKIP() << missing;
    FServer = std::make_unique<TChangeLogServer>(std::vector<std::string>{
        "--ssl-cert=" + FCertificate.CertificateFile(), "--ssl-key=" + FCertificate.KeyFile(),
        "--max-allowed-packet=64M"});
  }
  std::string Table() const { return std::string(TChangeLogServer::kDatabase) + ".LOGALTERACOES"; }

  TTestCertificate FCertificate;
  std::unique_ptr<TChangeLogServer> FServer;
};

TEST_F(ChangeLogReaderOnTlsServer, TlsIsUsedWhenTheServerOffersIt) {
  // The account may log in only over TLS.
  FServer->Server().Execute(std::string("ALTER USER '") + TChangeLogServer::kUser +
                            "'@'%' REQUIRE SSL");
  FServer->InsertRow(1, "por TLS");
  TChangeLogReader reader;
  EXPECT_EQ(reader.Read(FServer->Settings()), "por TLS");
}

TEST_F(ChangeLogReaderOnTlsServer, RequiredTlsTakesOnlyACertificateTheSystemTrusts) {
  FServer->InsertRow(1, "verificado");
  TChangeLogSettings settings = FServer->Settings();
  settings.RequireTls = true;

  // No TLS offered: the login is not even sent.
  TClearPasswordServer plain;
  TChangeLogSettings toPlain = settings;
  toPlain.Port = plain.Port();
  EXPECT_TRUE(Has(ConnectionFailure(toPlain), "SSL")) << "no TLS";
  EXPECT_FALSE(Has(plain.Received(), TChangeLogServer::kUser));

  // TLS with a certificate nobody vouched for.
  EXPECT_TRUE(Has(ConnectionFailure(settings), "certificate")) << "untrusted";

  // The same certificate once the system's store holds it.
  TScopedEnvironment environment;
  environment.Set("SSL_CERT_FILE", FCertificate.CertificateFile());
  TChangeLogReader reader;
  EXPECT_EQ(reader.Read(settings), "verificado");
}

TEST_F(ChangeLogReaderOnTlsServer, ARowOfMoreThanSixteenMegabytesIsRefused) {
  const std::string tooLarge = "O texto das alterações passa do limite de 16 MB.";
  struct TCase {
    const char* Name;
    size_t TextBytes;
    size_t OtherBytes;  // in a further column, fetched with the row
    std::string Error;  // empty: read; "*": any error
  };
  const TCase cases[] = {
      {"16 MiB", size_t{16} << 20, 0, ""},
      {"a byte more", (size_t{16} << 20) + 1, 0, tooLarge},
      {"40 MiB", size_t{40} << 20, 0, tooLarge},
      {"a short text beside 40 MiB", 10, size_t{40} << 20, "*"},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.Name);
    FServer->CreateTable("LONGTEXT");
    FServer->Server().Execute("ALTER TABLE " + Table() + " ADD ANEXO LONGBLOB");
    FServer->Server().Execute("INSERT INTO " + Table() + " VALUES (1, '2024-05-01', REPEAT('a', " +
                              std::to_string(item.TextBytes) + "), REPEAT('b', " +
                              std::to_string(item.OtherBytes) + "))");
    TChangeLogReader reader;
    if (item.Error.empty()) {
      EXPECT_EQ(reader.Read(FServer->Settings()).size(), item.TextBytes);
      continue;
    }
    try {
      reader.Read(FServer->Settings());
      ADD_FAILURE() << "read";
    } catch (const EChangeLogError& error) {
      if (item.Error != "*") {
        EXPECT_EQ(error.what(), item.Error);
      }
    }
  }
}

}  // namespace
