// File names in the update pipeline: escaped on the wire, kept as they are
// in the cache, and the ones no packer may write refused.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/net/WebRequest.h"
#include "shell/update/ManifestName.h"
#include "tests/shell/update/PipelineFixture.h"
#include "tests/support/ChildProcess.h"

namespace skiff::test {
namespace {

namespace fs = std::filesystem;
using shell::ManifestName;

// Names the client takes and names it refuses; the packer's test checks the
// ones a file system can hold.
const std::vector<std::string> ACCEPTED = {
    "my notes.txt", "notes#1.txt", "100%.txt", "a+b.txt", "caf\xC3\xA9/\xE6\x97\xA5.txt", "sub/.partial/x.txt"};
// The explicit length 8 keeps the bytes after the NUL; built from the bare literal, the name would
// end there and be a harmless "nul". A .partial folder is refused only at the top, where the cache
// keeps its unfinished downloads, which is why sub/.partial/x.txt is among the accepted names.
const std::vector<std::string> REFUSED = {"ctl\x01.txt", std::string("nul\0.txt", 8),
                                          "del\x7F.txt", "sub\\x.txt",
                                          "./dot.txt",   "sub/../up.txt",
                                          "sub/.",       "..",
                                          "tab\t.txt",   ".partial/x.txt"};

TEST(FileNameRules, ProblemsAndEscaping) {
  for (const std::string& name : ACCEPTED) EXPECT_EQ(ManifestName::Problem(name), "") << name;
  for (const std::string& name : REFUSED) EXPECT_NE(ManifestName::Problem(name), "") << name;
  EXPECT_EQ(ManifestName::Problem("a/ctl\x1F"), "holds a control byte");
  EXPECT_EQ(ManifestName::Problem("a\\b"), "holds a backslash");
  EXPECT_EQ(ManifestName::Problem("a/../b"), "has a \".\" or \"..\" segment");
  // Dots are refused only when they make up a whole segment; here they are merely part of longer
  // names.
  EXPECT_EQ(ManifestName::Problem("..a/b..c/.d"), "");

  // Bytes other than letters, digits and - . _ ~ become %XX, while slashes stay, even doubled or
  // trailing ones. A character of two UTF-8 bytes gives two escapes, as in %C3%A9.
  const std::pair<std::string, std::string> escaped[] = {
      {"notes/my notes #1 100%.txt", "notes/my%20notes%20%231%20100%25.txt"},
      {"a+b=c&d?.txt", "a%2Bb%3Dc%26d%3F.txt"},
      {"caf\xC3\xA9/\xE6\x97\xA5.txt", "caf%C3%A9/%E6%97%A5.txt"},
      {"AZaz09-._~/x", "AZaz09-._~/x"},
      {"a//b/", "a//b/"},
  };
  for (const auto& [name, url] : escaped) EXPECT_EQ(WebRequest::EscapePath(name), url) << name;
}

class FileNameTest : public PipelineTest {};

TEST_F(FileNameTest, NamesAreEscapedOnTheWireAndRefusedOnesSkipped) {
  std::string manifest;
  // The refused names come first, so skipping one must not end the reading of the manifest.
  for (const std::string& name : REFUSED) manifest += Line(name, "bad");
  for (const std::string& name : ACCEPTED) {
    manifest += Line(name, "text of " + name);
    mServer.Serve("/res/data/" + name, "text of " + name);
  }
  mServer.Serve("/res/data/xversion.txt", manifest);
  Start();
  ASSERT_TRUE(RunUntilLog("App Startup..."));

  EXPECT_EQ(LogsWithPrefix("Skipped unsafe manifest name: "), static_cast<int>(REFUSED.size()));
  EXPECT_TRUE(mConsole->Contains("Skipped unsafe manifest name: sub/../up.txt"));
  EXPECT_TRUE(mConsole->Contains("Skipped unsafe manifest name: sub\\x.txt"));
  EXPECT_FALSE(fs::exists(Cache() / "up.txt"));
  EXPECT_FALSE(fs::exists(Cache() / "sub" / "x.txt"));
  EXPECT_FALSE(fs::exists(Cache() / "dot.txt"));
  for (const std::string& name : ACCEPTED) {
    EXPECT_EQ(Read(Cache() / name), "text of " + name) << name;
    EXPECT_EQ(mServer.CountFor("/res/data/" + name), 1u) << name;
  }
  // Only the accepted data files were asked for, each escaped.
  std::vector<std::string> asked;
  // These are the request targets as sent, with escapes and query, whereas CountFor above was
  // given the plain names.
  for (const std::string& t : mServer.targets())
    if (t.starts_with("/res/data/") && !t.starts_with("/res/data/xversion.txt"))
      asked.push_back(t.substr(0, t.find('?')));
  // Sorted, because the order of the requests is not what is checked here.
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked, (std::vector<std::string>{"/res/data/100%25.txt", "/res/data/a%2Bb.txt",
                                             "/res/data/caf%C3%A9/%E6%97%A5.txt", "/res/data/my%20notes.txt",
                                             "/res/data/notes%231.txt", "/res/data/sub/.partial/x.txt"}));
  // The cached manifest keeps the plain name; the escaping is only for the request.
  EXPECT_NE(Read(Cache() / "xversion.txt").find("my notes.txt|"), std::string::npos);
}

// skiff-serve on a folder and a free port, stopped with the test.
class ServeProcess : public ChildProcess {
 public:
  explicit ServeProcess(const fs::path& root)
      : ChildProcess({SKIFF_SERVE_BIN, "--port", "0", "--quiet", root.string()}) {}
  // "http://127.0.0.1:<port>" from the first line, or "" within 5 s.
  std::string Address() {
    // Port 0 leaves the choice to the system, so the real port is known only from what the server
    // prints.
    const std::string line = ReadLine();
    const size_t at = line.find("http://");
    return at == std::string::npos ? "" : line.substr(at);
  }
};

TEST_F(FileNameTest, ADataFileTravelsFromThePackerThroughTheServerIntoTheCache) {
  const std::string name = "notes/my notes #1 100%.txt";
  const fs::path content = mDir.path() / "content", out = mDir.path() / "packed";
  Write(content / "Setting.xml", "<setting version=\"1.0\" server=\"${SERVER}/cfg\" build=\"10\"/>");
  Write(content / "config.txt", "ASSET#${SERVER}/res/\n");
  Write(content / "rules.txt", "ui|1\n");
  Write(content / "data" / name, "a note");
  fs::create_directories(out / "server");

  // Started on a still empty folder, because its address has to be known before packing: it goes
  // to the packer, which puts it in place of ${SERVER} in the content.
  ServeProcess serve(out / "server");
  const std::string address = serve.Address();
  ASSERT_NE(address, "");
  // The paths stand in single quotes for the shell, and the packer's output goes to a log that is
  // shown if it exits with an error.
  const std::string cmd = std::string(SKIFF_PACK_BIN) + " --quiet --server " + address + " '" + content.string() +
                          "' '" + out.string() + "' >'" + (mDir.path() / "pack.log").string() + "' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << Read(mDir.path() / "pack.log");
  // Points the client at the spawned server instead of the fixture's, so the files it gets are the
  // packer's own output.
  Write(mStreaming / "Setting.xml", "<root><setting version=\"1.0\" server=\"" + address +
                                        "/cfg\" appid=\"com.test\" channel=\"dev\" build=\"10\"/></root>");

  Start();
  ASSERT_TRUE(RunUntilLog("App Startup...", 20));
  EXPECT_EQ(Read(Cache() / name), "a note");
  EXPECT_EQ(LogsWithPrefix("Update file: " + address + "/res/data/notes/my%20notes%20%231%20100%25.txt?r="), 1);
  // The line reads name|digest|size, with 6 for the length of "a note".
  EXPECT_NE(Read(Cache() / "xversion.txt").find(name + "|" + shell::Util::MD5("a note") + "|6"), std::string::npos);

  // A decoded NUL would name the file before it.
  auto cut = WebRequest::Get(address + "/res/data/xversion.txt%00.png");
  cut->Send();
  ASSERT_TRUE(StepUntil([&] { return cut->isDone(); }, 10));
  // The manifest itself exists, so a success here would mean that the path had been cut at the
  // NUL.
  EXPECT_EQ(cut->responseCode(), 404);
}

}  // namespace
}  // namespace skiff::test
