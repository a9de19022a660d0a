/*
 * Checks the Util file helpers: log appending, MD5 digests, file sizes, folder creation and text
 * decoding. Inputs are written and log output is read back as raw bytes, so line ends and
 * encodings are compared exactly. The log tests share log.txt in the application's persistent data
 * folder, while the others work in the fixture's own directory. Failures are expected as
 * std::runtime_error.
 */
#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>

#include "engine/core/Application.h"
#include "shell/util/Util.h"
#include "tests/shell/util/UtilFixture.h"

namespace skiff::test {
namespace {
using shell::Util;
namespace fs = std::filesystem;

// The temporary stream is closed at the end of the statement, so the bytes are written out before
// the caller goes on to read the file.
void WriteBytes(const fs::path& p, const std::string& data) { std::ofstream(p, std::ios::binary) << data; }

// A file that cannot be opened reads as an empty string, not as an error.
std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class UtilFilesTest : public UtilTest {
 protected:
  fs::path logPath() const { return fs::path(Application::persistentDataPath()) / "log.txt"; }
};

TEST_F(UtilFilesTest, LogFileAppendsUntilTheLimitThenStartsOver) {
  struct Case {
    int64_t existing;  // -1: no file
    std::string want;
  };
  const std::string entry = "entry \xE4\xB8\xAD";  // UTF-8 kept as is, no BOM
  // The size before the write decides. One byte under the limit still appends, and the 10 new
  // bytes take the file to the limit plus 9; at the limit or above, the old content is dropped.
  const Case cases[] = {
      {-1, entry + "\n"},
      {Util::LOG_FILE_LIMIT - 1, std::string(Util::LOG_FILE_LIMIT - 1, 'x') + entry + "\n"},
      {Util::LOG_FILE_LIMIT, entry + "\n"},
      {Util::LOG_FILE_LIMIT + 10, entry + "\n"},
  };
  for (const auto& c : cases) {
    fs::remove(logPath());
    if (c.existing >= 0) WriteBytes(logPath(), std::string(c.existing, 'x'));
    Util::LogFile(entry);
    // Comparing inside EXPECT_TRUE keeps a failure from printing both log-sized strings.
    EXPECT_TRUE(ReadBytes(logPath()) == c.want) << "existing size " << c.existing;
  }
}

TEST_F(UtilFilesTest, LogFileAddsOneLinePerCall) {
  Util::LogFile("a");
  Util::LogFile("b");
  EXPECT_EQ(ReadBytes(logPath()), "a\nb\n");
  // No handle stays open: the file can be replaced right away.
  fs::remove(logPath());
  Util::LogFile("c");
  EXPECT_EQ(ReadBytes(logPath()), "c\n");
}

TEST_F(UtilFilesTest, LogFileReportsAnUnwritableFolder) {
  // LogFile is expected to throw here, not to create the folder again.
  fs::remove_all(Application::persistentDataPath());
  EXPECT_THROW(Util::LogFile("x"), std::runtime_error);
}

TEST_F(UtilFilesTest, Md5MatchesKnownDigests) {
  EXPECT_EQ(Util::MD5(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Util::MD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Util::MD5("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
  // The explicit length keeps the leading zero byte, which would otherwise end the string at once.
  // Just the form is checked: 32 lowercase hex digits.
  EXPECT_TRUE(std::regex_match(Util::MD5(std::string("\0\xff", 2)), std::regex("[0-9a-f]{32}")));

  const fs::path f = mDir.path() / "abc.bin";
  WriteBytes(f, "abc");
  EXPECT_EQ(Util::MD5File(f.string()), "900150983cd24fb0d6963f7d28e17f72");
  // Larger than one read buffer.
  const std::string big(200'000, 'q');
  WriteBytes(f, big);
  EXPECT_EQ(Util::MD5File(f.string()), Util::MD5(big));
}

TEST_F(UtilFilesTest, Md5FileFailureNamesTheCause) {
  const std::string missing = (mDir.path() / "missing.bin").string();
  try {
    Util::MD5File(missing);
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    const std::string msg = e.what();
    const std::string prefix = "md5file() fail, error:";
    // rfind from position 0 can match at the very start only, and the path must then follow the
    // prefix.
    ASSERT_EQ(msg.rfind(prefix, 0), 0u) << msg;
    EXPECT_NE(msg.find(missing, prefix.size()), std::string::npos) << msg;
  }
}

TEST_F(UtilFilesTest, FileSizeAndFolders) {
  const fs::path f = mDir.path() / "ten.bin";
  WriteBytes(f, "0123456789");
  EXPECT_EQ(Util::GetFileSize(f.string()), 10);
  EXPECT_THROW(Util::GetFileSize((mDir.path() / "nope").string()), std::runtime_error);

  const fs::path deep = mDir.path() / "a" / "b" / "c";
  Util::CreateFolder(deep.string());
  EXPECT_TRUE(fs::is_directory(deep));
  Util::CreateFolder(deep.string());  // exists: nothing to do
  // A regular file stands where a parent folder would be needed.
  EXPECT_THROW(Util::CreateFolder((f / "sub").string()), std::runtime_error);
}

TEST_F(UtilFilesTest, FileTextHonoursByteOrderMarks) {
  // "hé€😀" in each encoding.
  const std::string utf8 = "h\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  // The length is given because the zero bytes would cut the literal short: 2 mark bytes plus 5
  // units of 2 bytes make 12. The last two units are a surrogate pair that must become one
  // four-byte UTF-8 character.
  const std::string le(
      "\xFF\xFE"
      "h\0\xE9\0\xAC\x20\x3D\xD8\x00\xDE",
      12);
  const std::string be(
      "\xFE\xFF"
      "\0h\0\xE9\x20\xAC\xD8\x3D\xDE\x00",
      12);
  struct Case {
    const char* label;
    std::string bytes;
  };
  const Case cases[] = {{"utf8 bom", "\xEF\xBB\xBF" + utf8}, {"no bom", utf8}, {"utf16 le", le}, {"utf16 be", be}};
  const fs::path f = mDir.path() / "text.txt";
  for (const auto& c : cases) {
    WriteBytes(f, c.bytes);
    EXPECT_EQ(Util::GetFileText(f.string()), utf8) << c.label;
  }
  WriteBytes(f, "");
  EXPECT_EQ(Util::GetFileText(f.string()), "");
  EXPECT_THROW(Util::GetFileText((mDir.path() / "nope").string()), std::runtime_error);
}

}  // namespace
}  // namespace skiff::test
