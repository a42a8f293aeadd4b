/*
 * Tests TDownloadList, which loads a download list held as an XML data packet: a DATAPACKET whose
 * METADATA lists FIELDS and whose ROWDATA holds one ROW element per file, with the values in
 * attributes. Packet builds such a file around given fields and rows, and Write stores it as
 * ARQUIVOS.XML in a temporary folder. The tests cover the starting state, row order, field
 * matching, the declared or guessed text encoding, and a failed load that closes the list.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "EDownloadError.h"
#include "TDownloadList.h"
#include "TempDatabase.h"

using namespace testsupport;

namespace {

// The default declaration names no encoding, which leaves it to be judged from the bytes.
std::string Packet(const std::string& AFields, const std::string& ARows,
                   const std::string& ADeclaration = R"(<?xml version="1.0" standalone="yes"?>)") {
  return ADeclaration + "\n<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>" + AFields +
         "</FIELDS><PARAMS/></METADATA><ROWDATA>" + ARows + "</ROWDATA></DATAPACKET>\n";
}

// The three fields each list must have, with widths.
const std::string kFields =
    R"(<FIELD attrname="NomeArquivo" fieldtype="string" WIDTH="300"/>)"
    R"(<FIELD attrname="URL" fieldtype="string" WIDTH="800"/>)"
    R"(<FIELD attrname="Pasta" fieldtype="string" WIDTH="500"/>)";

class DownloadList : public ::testing::Test {
 protected:
  // Binary mode keeps the bytes as given, which the encoding tests rely on; every call overwrites
  // the same file.
  std::string Write(const std::string& AContent) {
    std::string path = Folder.Path() + "ARQUIVOS.XML";
    std::ofstream(path, std::ios::binary) << AContent;
    return path;
  }
  TTempFolder Folder;
  TDownloadList List;
};

TEST_F(DownloadList, StartsOpenAndEmptyWithTheThreeFields) {
  EXPECT_TRUE(List.Active());
  EXPECT_TRUE(List.Rows().empty());
  ASSERT_EQ(List.Fields().size(), 3u);
  EXPECT_EQ(List.Fields()[0].Name, "NomeArquivo");
  EXPECT_EQ(List.Fields()[1].Width, 800);
}

TEST_F(DownloadList, ReadsTheRowsInFileOrderAndIgnoresOtherFields) {
  // The extra Versao field joins Fields but not the rows; entities such as &amp; and &quot; are
  // decoded; a ROW without an attribute gets an empty value.
  List.LoadFromFile(Write(Packet(
      kFields + R"(<FIELD attrname="Versao" fieldtype="i4"/>)",
      R"(<ROW NomeArquivo="A.EXE" URL="http://h/a.exe" Pasta="C:\DADOS" Versao="3"/>)"
      R"(<ROW NomeArquivo="B.FDB" URL="http://h/b?x=1&amp;y=&quot;2&quot;" Pasta=""/>)"
      R"(<ROW URL="http://h/c"/>)")));
  const auto& rows = List.Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].NomeArquivo, "A.EXE");
  EXPECT_EQ(rows[0].Pasta, "C:\\DADOS");
  EXPECT_EQ(rows[1].URL, "http://h/b?x=1&y=\"2\"");
  EXPECT_EQ(rows[2].NomeArquivo, "");
  EXPECT_EQ(rows[2].URL, "http://h/c");
  EXPECT_EQ(rows[0].SHA256, "");
  // The three required fields plus Versao.
  EXPECT_EQ(List.Fields().size(), 4u);
}

TEST_F(DownloadList, FieldNamesMatchWithoutRegardToCaseAndSha256IsOptional) {
  // Names differ only in case, and a Sha256 field, when present, fills SHA256 with its value
  // trimmed of spaces.
  List.LoadFromFile(Write(Packet(
      R"(<FIELD attrname="nomearquivo" fieldtype="string" WIDTH="300"/><FIELD attrname="url" fieldtype="string"/>)"
      R"(<FIELD attrname="PASTA" fieldtype="string"/><FIELD attrname="Sha256" fieldtype="string"/>)",
      R"(<ROW nomearquivo="x" url="http://h/x" PASTA="p" Sha256=" ABC "/>)")));
  ASSERT_EQ(List.Rows().size(), 1u);
  EXPECT_EQ(List.Rows()[0].NomeArquivo, "x");
  EXPECT_EQ(List.Rows()[0].Pasta, "p");
  EXPECT_EQ(List.Rows()[0].SHA256, "ABC");
}

TEST_F(DownloadList, HonoursTheDeclaredEncoding) {
  struct TCase {
    const char* Declaration;
    std::string Name;  // as the file holds it
  };
  const std::string expected = "A\xC3\xA7\xC3\xA3o \xE2\x82\xAC.exe";  // "Ação €.exe" in UTF-8
  // Each way of stating the encoding must give the same UTF-8 name: a declared UTF-8, a byte-order
  // mark with no declared encoding, a declared windows-1252, and no declaration with bytes that
  // are not valid UTF-8.
  const TCase cases[] = {
      {R"(<?xml version="1.0" encoding="UTF-8"?>)", expected},
      {"\xEF\xBB\xBF<?xml version=\"1.0\"?>", expected},
      {R"(<?xml version="1.0" encoding="windows-1252"?>)", "A\xE7\xE3o \x80.exe"},
      // A packet that names no encoding but is not UTF-8 was written in the ANSI code page.
      {R"(<?xml version="1.0" standalone="yes"?>)", "A\xE7\xE3o \x80.exe"},
  };
  for (const auto& item : cases) {
    List.LoadFromFile(Write(Packet(kFields, "<ROW NomeArquivo=\"" + item.Name + "\" URL=\"u\" Pasta=\"\"/>",
                                   item.Declaration)));
    ASSERT_EQ(List.Rows().size(), 1u) << item.Declaration;
    EXPECT_EQ(List.Rows()[0].NomeArquivo, expected) << item.Declaration;
  }
  // A declared ISO-8859-1 is converted to UTF-8 too.
  List.LoadFromFile(Write(Packet(kFields, "<ROW NomeArquivo=\"A\xE7\xE3o\" URL=\"u\" Pasta=\"\"/>",
                                 R"(<?xml version="1.0" encoding="ISO-8859-1"?>)")));
  EXPECT_EQ(List.Rows()[0].NomeArquivo, "A\xC3\xA7\xC3\xA3o");
}

TEST_F(DownloadList, AFailedLoadRaisesAndLeavesTheListClosed) {
  struct TCase {
    const char* Label;
    std::string Content;  // empty: no file at all
    std::string Message;
  };
  // Each Message is matched as a prefix of the error text.
  const TCase cases[] = {
      {"missing file", "", "Cannot open file \"" + Folder.Path() + "ARQUIVOS.XML\". No such file or directory"},
      {"malformed", Packet(kFields, "<ROW NomeArquivo=\"a\" URL=\"u\" Pasta=\"\">"), "Invalid XML data packet in \""},
      {"no metadata", "<DATAPACKET/>", "Invalid XML data packet in \""},
      {"no NomeArquivo",
       Packet(R"(<FIELD attrname="URL" fieldtype="string"/><FIELD attrname="Pasta" fieldtype="string"/>)", ""),
       "Field 'NomeArquivo' not found"},
      {"no URL",
       Packet(R"(<FIELD attrname="NomeArquivo" fieldtype="string"/><FIELD attrname="Pasta" fieldtype="string"/>)", ""),
       "Field 'URL' not found"},
      {"no Pasta",
       Packet(R"(<FIELD attrname="NomeArquivo" fieldtype="string"/><FIELD attrname="URL" fieldtype="string"/>)", ""),
       "Field 'Pasta' not found"},
  };
  for (const auto& item : cases) {
    std::filesystem::remove(Folder.Path() + "ARQUIVOS.XML");
    // A good load first, so the failing load has rows to drop: it must close the list, not keep
    // them.
    List.LoadFromFile(Write(Packet(kFields, R"(<ROW NomeArquivo="a" URL="u" Pasta=""/>)")));
    ASSERT_EQ(List.Rows().size(), 1u);
    std::string path = item.Content.empty() ? Folder.Path() + "ARQUIVOS.XML" : Write(item.Content);
    // For the missing-file case the path is named but no file is left there.
    if (item.Content.empty()) std::filesystem::remove(path);
    try {
      List.LoadFromFile(path);
      ADD_FAILURE() << item.Label << ": loaded";
    } catch (const EDownloadListError& error) {
      EXPECT_EQ(std::string(error.what()).rfind(item.Message, 0), 0u) << item.Label << ": " << error.what();
    }
    EXPECT_FALSE(List.Active()) << item.Label;
    // A closed list refuses Rows with an error instead of giving an empty vector.
    EXPECT_THROW(List.Rows(), EDownloadListError) << item.Label;
  }
  // A folder at the path cannot be read as a list and fails the same way.
  std::filesystem::create_directory(Folder.Path() + "folder.xml");
  EXPECT_THROW(List.LoadFromFile(Folder.Path() + "folder.xml"), EDownloadListError);
  try {
    List.Rows();
  } catch (const EDownloadListError& error) {
    EXPECT_STREQ(error.what(), kClosedDatasetError);
  }
}

}  // namespace
