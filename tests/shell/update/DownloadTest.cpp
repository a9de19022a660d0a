// Downloads of the update pipeline against a misbehaving server: each fault
// ends in the retry and a complete, verified update; unfinished downloads
// resume; several transfers at once keep the manifest's order.
#include <gtest/gtest.h>

#include "engine/net/WebRequestSystem.h"
#include "shell/core/Config.h"
#include "tests/shell/update/PipelineFixture.h"

namespace skiff::shell {
namespace {

using test::TestHttpServer;
using Fault = TestHttpServer::Fault;
namespace fs = std::filesystem;

// Bytes that are not text, so a wrong offset shows.
std::string Blob(size_t n, unsigned seed) {
  std::string s(n, '\0');
  // The factor 131 varies neighbouring bytes, i / 7 breaks the 256-byte repeat and the seed shifts
  // them all. With seed 1, byte 0 is 17 and byte 7 is (917 + 1 + 17) & 0xFF = 167.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + i / 7 + seed * 17) & 0xFF);
  return s;
}

class DownloadTest : public test::PipelineTest {
 protected:
  // Kept in the order the server lists them, so the first entry is the first try and back() the
  // latest. The path is compared without its query, which differs between tries.
  std::vector<TestHttpServer::Request> RequestsFor(const std::string& path) const {
    std::vector<TestHttpServer::Request> out;
    for (auto& r : mServer.requests())
      if (r.path == path) out.push_back(r);
    return out;
  }
  // Runs until the game files' download has reached `fraction`.
  bool RunUntilDownloaded(float fraction) {
    // Only the newest report counts, and only while it carries the game files' label, so a report
    // from another stage with a high fraction does not end the wait.
    return StepUntil([&] {
      return !mProgress.empty() && mProgress.back().label == GameManager::LANG[8] &&
             mProgress.back().progress >= fraction;
    });
  }
  bool NothingUnfinished() const {
    // Bytes of unfinished transfers are kept in .partial below the cache; the folder itself may
    // stay behind, as long as it is empty.
    const fs::path dir = Cache() / ".partial";
    return !fs::exists(dir) || fs::is_empty(dir);
  }
};

struct FaultCase {
  const char* name;
  // The first request for the file meets this; `other` is a second server.
  std::function<void(TestHttpServer& server, TestHttpServer& other, const std::string& content)> arrange;
  int failures;  // logged before the update completes
};

class DownloadFaultTest : public DownloadTest, public testing::WithParamInterface<FaultCase> {};

TEST_P(DownloadFaultTest, EndsInACompleteVerifiedUpdate) {
  const std::string content = Blob(64 * 1024, 1);
  TestHttpServer other;
  // The second server holds the right content, so a redirect that is followed there ends in a file
  // that passes verification.
  other.Serve("/f.ab", content);
  mServer.Serve("/res/android/version.txt", Line("f.ab", content));
  mServer.Serve("/res/android/f.ab", content);
  GetParam().arrange(mServer, other, content);
  Start();
  // Can be set only after Start, which makes the engine. A silent transfer is now given up after
  // 300 ms, well within the 20 seconds allowed below.
  mEngine->System<WebRequestSystem>().limits().stall = std::chrono::milliseconds(300);
  ASSERT_TRUE(RunUntilLog("App Startup...", 20));
  // Only the start of the line is compared, because the value after ?r= changes from request to
  // request.
  EXPECT_EQ(LogsWithPrefix("Failed to load '" + mServer.Url("/res/android/f.ab?r=")), GetParam().failures);
  EXPECT_EQ(Read(Cache() / "f.ab"), content);
  EXPECT_EQ(Read(Cache() / "version.txt"), Line("f.ab", content));
  EXPECT_TRUE(NothingUnfinished());
}

INSTANTIATE_TEST_SUITE_P(Faults, DownloadFaultTest,
                         testing::Values(FaultCase{"StallAfterSomeBytes",
                                                   [](TestHttpServer& s, TestHttpServer&, const std::string&) {
                                                     // The last argument limits the fault to one request,
                                                     // so the retry gets the real file and exactly one
                                                     // failure is logged.
                                                     s.SetFault("/res/android/f.ab", Fault::StallAfter(10000), 1);
                                                   },
                                                   1},
                                         FaultCase{"EndlessBody",
                                                   [](TestHttpServer& s, TestHttpServer&, const std::string&) {
                                                     s.SetFault("/res/android/f.ab", Fault::Endless(true), 1);
                                                   },
                                                   1},
                                         FaultCase{"BodyLongerThanTheManifestSize",
                                                   [](TestHttpServer& s, TestHttpServer&, const std::string& c) {
                                                     // The server sends 4 * 65536 = 262144 bytes where
                                                     // the manifest promises 65536, and the excess makes
                                                     // the transfer fail.
                                                     s.SetFault("/res/android/f.ab", Fault::Overlong(c.size() * 4), 1);
                                                   },
                                                   1},
                                         FaultCase{"RedirectToAnotherPort",
                                                   [](TestHttpServer& s, TestHttpServer& other, const std::string&) {
                                                     // A change of port alone is followed, so the first
                                                     // try already succeeds and no failure is logged.
                                                     s.Redirect("/res/android/f.ab", other.Url("/f.ab"));
                                                   },
                                                   0},
                                         FaultCase{"RedirectToAnotherScheme",
                                                   [](TestHttpServer& s, TestHttpServer&, const std::string&) {
                                                     // A redirect away from http is not followed: it
                                                     // counts as a failed try, and the retry is answered
                                                     // with the file itself.
                                                     s.SetFault("/res/android/f.ab",
                                                                Fault::EndlessRedirect("ftp://127.0.0.1/f.ab"), 1);
                                                   },
                                                   1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A run that ends mid-download leaves the bytes so far; the next start asks
// for the rest only. A server without ranges still gives the right file.
class ResumeTest : public DownloadTest, public testing::WithParamInterface<bool> {};

TEST_P(ResumeTest, TheNextStartAsksForTheRest) {
  const bool serverIgnoresRanges = GetParam();
  const std::string content = Blob(1024 * 1024, 2);
  const size_t half = content.size() / 2;
  mServer.Serve("/res/android/version.txt", Line("big.ab", content));
  mServer.Serve("/res/android/big.ab", content);
  // The server sends 524288 of the 1048576 bytes and then falls silent, which holds the progress
  // at one half until the run is cut off.
  mServer.SetFault("/res/android/big.ab", Fault::StallAfter(half), 1);
  Start();
  ASSERT_TRUE(RunUntilDownloaded(0.5f));
  mEngine.reset();  // the run ends with the transfer stalled at half
  // An unfinished file must not stand under its real name, where a later start could take it for
  // complete.
  EXPECT_FALSE(fs::exists(Cache() / "big.ab"));

  mServer.IgnoreRanges(serverIgnoresRanges);
  // Cleared so that the first report looked up below belongs to the second run.
  mProgress.clear();
  Start();
  ASSERT_TRUE(RunUntilLog("App Startup..."));
  EXPECT_EQ(Read(Cache() / "big.ab"), content);
  const auto requests = RequestsFor("/res/android/big.ab");
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].range, "");
  // The range is asked for in both variants. When the server ignores it, the whole file comes back
  // and must replace the kept half rather than be appended to it, which the content check above
  // would show.
  EXPECT_EQ(requests[1].range, "bytes=" + std::to_string(half) + "-");
  // Resumed bytes count once: the progress starts from the half.
  ASSERT_FALSE(mProgress.empty());
  float first = -1;
  for (const auto& p : mProgress)
    if (p.label == GameManager::LANG[8] && first < 0) first = p.progress;
  // A server that ignores the range sends everything again, so its progress may begin below one
  // half.
  if (!serverIgnoresRanges) {
    EXPECT_GE(first, 0.5f - 1e-3);
  }
  EXPECT_FLOAT_EQ(mProgress.back().progress, 1);
  EXPECT_TRUE(NothingUnfinished());
}

INSTANTIATE_TEST_SUITE_P(Servers, ResumeTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "IgnoringRanges" : "AnsweringRanges"; });

TEST_F(DownloadTest, AnUnfinishedDownloadOfAnotherEntryStartsOver) {
  // Both versions are 200000 bytes long, so the size cannot tell that the kept half is stale; only
  // the digest in the manifest line differs.
  const std::string before = Blob(200000, 3), after = Blob(200000, 4);
  mServer.Serve("/res/android/version.txt", Line("x.ab", before));
  mServer.Serve("/res/android/x.ab", before);
  mServer.SetFault("/res/android/x.ab", Fault::StallAfter(before.size() / 2), 1);
  Start();
  ASSERT_TRUE(RunUntilDownloaded(0.5f));
  mEngine.reset();

  // The file changed on the server in between: its half is of no use.
  mServer.Serve("/res/android/version.txt", Line("x.ab", after));
  mServer.Serve("/res/android/x.ab", after);
  Start();
  ASSERT_TRUE(RunUntilLog("App Startup..."));
  EXPECT_EQ(Read(Cache() / "x.ab"), after);
  // An empty range means the whole file was asked for and the old half was not continued.
  EXPECT_EQ(RequestsFor("/res/android/x.ab").back().range, "");
}

TEST_F(DownloadTest, SeveralAtOnceKeepTheManifestOrder) {
  // Replaces the whole configuration, so the asset address has to be given again next to the four
  // download slots.
  mServer.Serve("/cfg/1.0/config.txt", "ASSET#" + mServer.Url("/res/") + "\nDOWNLOADS#4\n");
  std::string manifest;
  std::vector<std::string> names, contents;
  for (unsigned i = 0; i < 12; ++i) {
    names.push_back("f" + std::to_string(i) + ".ab");
    // 7 and 12 share no factor, so the files get each size from 1 to 12 times 4096 once, in mixed
    // order: f0 has 4096 bytes, f1 32768, f2 12288 and f5 49152.
    contents.push_back(Blob(4096 * (1 + (i * 7) % 12), i));
    manifest += Line(names.back(), contents.back());
    mServer.Serve("/res/android/" + names.back(), contents.back());
  }
  mServer.Serve("/res/android/version.txt", manifest);
  // The first file is slow, so later ones end first; one in the middle
  // fails once and resumes.
  mServer.SetFault("/res/android/f0.ab", Fault::Slow(8, 40), 1);
  mServer.SetFault("/res/android/f5.ab", Fault::DropMidBody(), 1);
  Start();
  ASSERT_TRUE(RunUntilLog("App Startup...", 20));

  // Keeps the part of each line after its last slash, such as the file name with its ?r= query;
  // the query is cut off when the names are compared.
  std::vector<std::string> started;
  for (const auto& l : mConsole->lines())
    if (l.text.rfind("Update file: ", 0) == 0) started.push_back(l.text.substr(l.text.rfind('/') + 1));
  std::vector<std::string> expected;
  for (const auto& n : names) expected.push_back(n);
  expected.push_back("f5.ab");  // its retry, once its turn came
  ASSERT_EQ(started.size(), expected.size());
  for (size_t i = 0; i < started.size(); ++i) EXPECT_EQ(started[i].substr(0, started[i].find('?')), expected[i]) << i;
  EXPECT_EQ(LogsWithPrefix("Failed to load '" + mServer.Url("/res/android/f5.ab?r=")), 1);
  // Finding the text at position 0 makes this a prefix test: the retry goes on from the bytes it
  // already had.
  EXPECT_EQ(RequestsFor("/res/android/f5.ab").back().range.rfind("bytes=", 0), 0u);

  float last = 0;
  for (const auto& p : mProgress) {
    // Other labels must be left out, since the report of a failed file carries progress 0 and
    // would look like a step back.
    if (p.label != GameManager::LANG[8]) continue;
    // Holds across the retry as well, because resumed bytes keep counting; the tiny slack is for
    // float rounding.
    EXPECT_GE(p.progress, last - 1e-6f);
    last = p.progress;
  }
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(Read(Cache() / names[i]), contents[i]) << names[i];
  // The slow file's connection was not the only one in use.
  std::set<int> ports;
  for (const auto& r : mServer.requests())
    if (r.path.rfind("/res/android/f", 0) == 0) ports.insert(r.remotePort);
  EXPECT_GT(ports.size(), 1u);
  EXPECT_TRUE(NothingUnfinished());
}

TEST(DownloadSlotsTest, ReadFromTheConfiguration) {
  // What is not a whole number in range falls back to 1, including a number with a letter behind
  // it. 99 shows that too large a value is not cut down to the largest one allowed but falls back
  // as well.
  const std::pair<const char*, size_t> cases[] = {{"", 1},
                                                  {"DOWNLOADS#8", 8},
                                                  {"DOWNLOADS#1", 1},
                                                  {"DOWNLOADS#0", 1},
                                                  {"DOWNLOADS#abc", 1},
                                                  {"DOWNLOADS#4x", 1},
                                                  {"DOWNLOADS#99", 1}};
  for (const auto& [config, slots] : cases) {
    Config::Set(config);
    EXPECT_EQ(GameManager::DownloadSlots(), slots) << config;
  }
  // The configuration is shared by the whole process, so an empty one is put back for whatever
  // runs next.
  Config::Set("");
}

}  // namespace
}  // namespace skiff::shell
