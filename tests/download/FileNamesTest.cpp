/*
 * These tests pin down how the download helpers handle untrusted input. Names from a URL or a
 * Content-Disposition header are cut to a bare base name, or come back empty when unusable. Row
 * names are checked for staying inside their folder. Folder paths are normalised and partial-file
 * names derived. Passwords in addresses are masked for display. HTTP Content-Range values and
 * status lines are parsed.
 */
#include <gtest/gtest.h>

#include "FileNames.h"
#include "HttpHeaders.h"

namespace {

TEST(FileNames, NamesFromElsewhereAreReducedToABaseName) {
  // Percent escapes are decoded before the last segment is taken, so an encoded slash still cannot
  // climb out. Query and fragment are dropped. A name holding any control byte, or reducing to
  // "..", comes back empty.
  const std::pair<const char*, const char*> urls[] = {
      {"http://h/dir/A.EXE", "A.EXE"},
      {"http://h/dir/a%20b.zip?token=1#top", "a b.zip"},
      {"http://h/dir/..%2F..%2Fetc%2Fpasswd", "passwd"},
      {"http://h/dir/%2E%2E", ""},
      {"http://h/dir/", ""},
      {"http://h", ""},
      {"http://h/x%00y", ""},
      {"http://h/dir/evil%1B%5B2J.exe", ""},
      {"http://h/dir/bell%07.exe", ""},
      {"http://h/dir/del%7F.exe", ""},
      {"http://h/dir/a%C3%A7%C3%A3o%E2%82%AC.exe", "a\xC3\xA7\xC3\xA3o\xE2\x82\xAC.exe"},
  };
  for (const auto& [url, name] : urls) EXPECT_EQ(FileNameFromUrl(url), name) << url;

  // Empty means a filename was given but is unusable; nullopt means the line has no plain filename
  // parameter, as with the starred form or another header. Backslashes separate segments too.
  const std::pair<const char*, std::optional<std::string>> headers[] = {
      {"Content-Disposition: attachment; filename=\"../../evil.bin\"\r\n", "evil.bin"},
      {"Content-Disposition: attachment; FILENAME=C:\\Windows\\x.dll; size=3\r\n", "x.dll"},
      {"Content-Disposition: attachment; filename=\"..\"\r\n", ""},
      {"Content-Disposition: attachment; filename=\r\n", ""},
      {"Content-Disposition: attachment; filename=\"evil\x1b]0;title\x07.exe\"\r\n", ""},
      {"Content-Disposition: attachment; filename*=UTF-8''a.txt\r\n", std::nullopt},
      {"Content-Type: text/plain\r\n", std::nullopt},
  };
  for (const auto& [line, name] : headers) EXPECT_EQ(FileNameFromHeader(line), name) << line;
}

// ".." counts only as a whole segment, so "a..b.exe" and "..a" stay inside.
TEST(FileNames, ARowNameStaysInItsFolder) {
  for (const char* inside : {"A.EXE", "bin/A.EXE", "a..b.exe", "..a", "./A.EXE"})
    EXPECT_TRUE(StaysInFolder(inside)) << inside;
  // Absolute, UNC and drive-letter forms are rejected even without a slash after the colon.
  for (const char* outside : {"..", "../A.EXE", "bin/../../A.EXE", "bin/..", "..\\A.EXE",
                              "/etc/A.EXE", "\\\\server\\A.EXE", "C:\\A.EXE", "c:A.EXE"})
    EXPECT_FALSE(StaysInFolder(outside)) << outside;
}

TEST(FileNames, FolderAndPartialName) {
  // Surrounding spaces are trimmed and exactly one trailing slash is ensured; empty stays empty.
  EXPECT_EQ(DestinationFolder(""), "");
  EXPECT_EQ(DestinationFolder("  /data/files "), "/data/files/");
  EXPECT_EQ(DestinationFolder("/data/"), "/data/");
  EXPECT_EQ(PartialFileName("/data/A.EXE"), "/data/A.EXE.part");
  // ".part" is appended even when the name already contains "part".
  EXPECT_EQ(PartialFileName("/data/x.part1.rar"), "/data/x.part1.rar.part");
}

TEST(FileNames, APasswordInAnAddressIsNeverShown) {
  const std::pair<const char*, const char*> urls[] = {
      {"http://user:secret@h/a.exe", "http://user:***@h/a.exe"},
      {"https://user:p@ss@h:8080/x?y=@", "https://user:***@h:8080/x?y=@"},
      {"http://user@h/a.exe", "http://user@h/a.exe"},
      {"http://h/a@b:c", "http://h/a@b:c"},
      {"http://h:80/a", "http://h:80/a"},
  };
  for (const auto& [url, shown] : urls) EXPECT_EQ(UrlForDisplay(url), shown) << url;
}

TEST(HttpHeaders, ContentRange) {
  // "*" yields -1 for First (unsatisfied form) or Total (unknown size); a wrong unit, first past
  // last, non-digits or a missing total are rejected.
  auto range = ParseContentRange("bytes 100-199/200");
  ASSERT_TRUE(range);
  EXPECT_EQ(range->First, 100);
  EXPECT_EQ(range->Last, 199);
  EXPECT_EQ(range->Total, 200);
  range = ParseContentRange("bytes */5000");
  ASSERT_TRUE(range);
  EXPECT_EQ(range->First, -1);
  EXPECT_EQ(range->Total, 5000);
  EXPECT_EQ(ParseContentRange("bytes 0-9/*")->Total, -1);
  for (const char* bad : {"", "bytes", "items 0-1/2", "bytes 5-1/9", "bytes x-1/2", "bytes 0-1"})
    EXPECT_FALSE(ParseContentRange(bad)) << bad;
  EXPECT_EQ(ParseStatusLine("HTTP/1.1 206 Partial Content\r\n"), 206);
  EXPECT_EQ(ParseStatusLine("HTTP/2 404 \r\n"), 404);
  EXPECT_FALSE(ParseStatusLine("Content-Length: 5\r\n"));
}

}  // namespace
