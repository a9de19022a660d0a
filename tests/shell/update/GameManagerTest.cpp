/*
 * Runs the start-up and update pipeline against a local server, covering settings, configuration,
 * the shipped archive, manifest comparison and downloads. A test first arranges served files,
 * faults, shipped files and cache, then starts the engine and steps it until a log line or
 * progress report marks the point of interest. Results are read from the server's requests, the
 * console, the reported progress and the cache. Resetting the engine and starting again plays a
 * second run, with cache and preferences kept. The last tests call manifest decoding and the
 * architecture filter directly, without an engine.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Prefs.h"
#include "shell/assets/AssetManager.h"
#include "shell/core/Config.h"
#include "shell/update/ThreadManager.h"
#include "tests/shell/update/PipelineFixture.h"
#include "tests/shell/update/ZipFixture.h"

namespace skiff::shell {
namespace {

using test::TestHttpServer;

class GameManagerTest : public test::PipelineTest {
 protected:
  // The distinct "?r=" values of the requests for `path`.
  std::set<std::string> Queries(const std::string& path) {
    // A set, so its size counts the different queries: three requests and three entries mean none
    // was reused. A request without a query would make substr throw, so this suits only paths that
    // are asked for with one.
    std::set<std::string> out;
    for (const auto& r : mServer.requests())
      if (r.path == path) out.insert(r.target.substr(r.target.find('?')));
    return out;
  }
  AssetManager* Assets() { return AppFacade::Instance()->GetManager<AssetManager>(); }
};

TEST_F(GameManagerTest, ConfigIsRetriedEveryThreeSecondsWithAFreshQuery) {
  // The first two requests get a 500 and the third the real file, hence three requests, two logged
  // failures and at least 2 * 3 = 6 seconds of game time.
  mServer.SetFault("/cfg/1.0/config.txt", TestHttpServer::Fault::Status(500), 2);
  Start();
  ASSERT_TRUE(RunUntilLog("App Startup..."));
  EXPECT_EQ(mServer.CountFor("/cfg/1.0/config.txt"), 3u);
  EXPECT_EQ(Queries("/cfg/1.0/config.txt").size(), 3u);
  EXPECT_EQ(LogsWithPrefix("Failed to Load Config File: " + mServer.Url("/cfg/1.0/config.txt?r=")), 2);
  EXPECT_GE(Time::time(), 6.0);  // two 3-second waits of game time
  EXPECT_EQ(AppConst::AppVersion, "1.0");
  EXPECT_EQ(AppConst::AppChannel, "dev");
  EXPECT_EQ(AppConst::AppBuild, 10);
  EXPECT_TRUE(mConsole->Contains("Check version finish..."));
}

TEST_F(GameManagerTest, VerifyGoesStraightToCompletion) {
  // Replaces the whole configuration, so no asset address is given; none is needed, as this mode
  // does not fetch a manifest.
  mServer.Serve("/cfg/1.0/config.txt", "VERIFY#1\nLOGGER#1\n");
  Start();
  ASSERT_TRUE(RunUntilLog("App Startup..."));
  EXPECT_EQ(mServer.CountFor("/res/android/version.txt"), 0u);
  EXPECT_EQ(LogsWithPrefix("Extract zip file:"), 0);
  EXPECT_TRUE(AppConst::IsVerify);
  // A verify run reaches completion without this manager, so code that runs afterwards cannot
  // count on it being there.
  EXPECT_EQ(AppFacade::Instance()->GetManager<ThreadManager>(), nullptr);
  ASSERT_FALSE(mProgress.empty());
  EXPECT_EQ(mProgress.back().label, GameManager::LANG[12]);
}

struct BuildCase {
  const char* name;
  const char* config;
  bool stops;
};
// GoogleTest finds this overload through the argument's namespace and prints the case's name
// instead of the raw bytes of the struct.
void PrintTo(const BuildCase& c, std::ostream* os) { *os << c.name; }

class BuildCheckTest : public GameManagerTest, public ::testing::WithParamInterface<BuildCase> {};

// Each case in its own process: the facade lives as long as the process.
TEST_P(BuildCheckTest, LowestBuildFromTheConfiguration) {
  const BuildCase& c = GetParam();
  // The asset address is kept in front of the line under test, so the cases that may go on can
  // reach the manifests.
  mServer.Serve("/cfg/1.0/config.txt", std::string("ASSET#") + mServer.Url("/res/") + "\n" + c.config);
  Start();
  if (c.stops) {
    ASSERT_TRUE(StepUntil([&] { return !mProgress.empty() && mProgress.back().label == GameManager::LANG[1]; }));
    // No fraction of any work done: -1 comes with the message that stops the run.
    EXPECT_EQ(mProgress.back().progress, -1);
    // The checks below are about things that must not happen, and would prove little if the
    // pipeline had no chance to go on.
    Settle();
    EXPECT_EQ(mServer.CountFor("/res/android/version.txt"), 0u);
    EXPECT_FALSE(mConsole->Contains("App Startup..."));
  } else {
    EXPECT_TRUE(RunUntilLog("App Startup..."));
  }
}

// The settings give build 10 and BUILD names the lowest one allowed: 10 passes, 11 stops the run,
// and a missing or non-numeric value sets no limit.
INSTANTIATE_TEST_SUITE_P(Builds, BuildCheckTest,
                         ::testing::Values(BuildCase{"Equal", "BUILD#10", false}, BuildCase{"Larger", "BUILD#11", true},
                                           BuildCase{"Absent", "", false}, BuildCase{"NotNumeric", "BUILD#x", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameManagerTest, BadSettingsStopThePipelineWithAReason) {
  // The attribute is there but is not a number, which is treated like a missing one, as the shared
  // message says.
  Write(mStreaming / "Setting.xml", "<setting version=\"1.0\" server=\"x\" build=\"abc\"/>");
  Start();
  ASSERT_TRUE(RunUntilLogPrefix("Failed to Load Setting Xml: "));
  EXPECT_TRUE(mConsole->Contains("Failed to Load Setting Xml: " + (mStreaming / "Setting.xml").string() +
                                 "\nthe build attribute is missing or not a number"));
  Settle();
  // The run ends on the settings alone, before a single request goes out.
  EXPECT_EQ(mServer.requestCount(), 0u);
}

TEST_F(GameManagerTest, ManifestComparison) {
  const std::string ui = "ui bundle v2", shippedUi = "ui bundle v1", cached = "cached bundle";
  const std::string same = "same everywhere";
  // Shipped: same.ab identical to the remote; ui.ab older.
  Write(mStreaming / "ab" / "version.txt", Line("same.ab", same) + Line("ui.ab", shippedUi));
  // cached.ab differs from nothing shipped but is already current in the cache.
  Write(Cache() / "cached.ab", cached);
  // Each line is here for its own reason: same.ab matches the shipped digest, ui.ab differs from
  // it, cached.ab is not shipped but already right in the cache, one of the lua32_ and lua64_
  // bundles fits this build, and luaconfig.ab passes the filter that drops luafoo.ab.
  std::string remote = Line("same.ab", same) + Line("ui.ab", ui) + Line("cached.ab", cached) +
                       Line("lua32_main.ab", "32") + Line("lua64_main.ab", "64") + Line("luaconfig.ab", "cfg") +
                       Line("luafoo.ab", "foo");
  mServer.Serve("/res/android/version.txt", remote);
  // same.ab, cached.ab and luafoo.ab are left unserved, since none of them should be asked for.
  for (auto [n, c] : {std::pair{"ui.ab", ui}, std::pair{"lua64_main.ab", std::string("64")},
                      std::pair{"lua32_main.ab", std::string("32")}, std::pair{"luaconfig.ab", std::string("cfg")}})
    mServer.Serve(std::string("/res/android/") + n, c);
  Start();
  ASSERT_TRUE(RunUntilLog("App Startup..."));
  const bool is64 = !AppConst::Is32Bit();
  EXPECT_EQ(mServer.CountFor("/res/android/same.ab"), 0u);
  EXPECT_EQ(mServer.CountFor("/res/android/cached.ab"), 0u);
  EXPECT_EQ(mServer.CountFor("/res/android/ui.ab"), 1u);
  EXPECT_EQ(mServer.CountFor("/res/android/luaconfig.ab"), 1u);
  EXPECT_EQ(mServer.CountFor("/res/android/lua64_main.ab"), is64 ? 1u : 0u);
  EXPECT_EQ(mServer.CountFor("/res/android/lua32_main.ab"), is64 ? 0u : 1u);
  EXPECT_EQ(mServer.CountFor("/res/android/luafoo.ab"), 0u);
  AssetManager* assets = Assets();
  // The flag goes to files whose current content stands in the cache, whether just downloaded or
  // already there. same.ab is good as shipped and luafoo.ab is filtered out, so neither gets one.
  EXPECT_FALSE(assets->HasAssetFlag("same.ab"));
  EXPECT_TRUE(assets->HasAssetFlag("ui.ab"));
  EXPECT_TRUE(assets->HasAssetFlag("cached.ab"));  // flagged, hashed, not downloaded
  EXPECT_FALSE(assets->HasAssetFlag("luafoo.ab"));
  EXPECT_EQ(Read(Cache() / "ui.ab"), ui);
  // Kept exactly as served, including the lines of files that were not fetched.
  EXPECT_EQ(Read(Cache() / "version.txt"), remote);
  EXPECT_EQ(Read(Cache() / "xversion.txt"), "");
}

TEST_F(GameManagerTest, NothingToFetchLeavesTheLocalManifestsAlone) {
  const std::string a = "a";
  // The shipped and the remote line agree, so the list of downloads is empty, and with it no
  // manifest is written, no flag set and no total logged.
  Write(mStreaming / "ab" / "version.txt", Line("a.ab", a));
  mServer.Serve("/res/android/version.txt", Line("a.ab", a));
  Start();
  ASSERT_TRUE(RunUntilLog("App Startup..."));
  EXPECT_FALSE(std::filesystem::exists(Cache() / "version.txt"));
  EXPECT_FALSE(std::filesystem::exists(Cache() / "xversion.txt"));
  EXPECT_TRUE(Assets()->assetFlags().empty());
  EXPECT_EQ(LogsWithPrefix("Total Download Bytes: "), 0);
}

TEST_F(GameManagerTest, DownloadsShareOneScaleAndAFailedFileCountsOnce) {
  // 2 MB of game files and 1 MB of data files make one total of 3072 KB, so the game files end at
  // 2/3 and the data files go on from there to 1.
  const std::string game(2 * 1024 * 1024, 'g'), data(1024 * 1024, 'd');
  mServer.Serve("/res/android/version.txt", Line("big.ab", game));
  mServer.Serve("/res/data/xversion.txt", Line("db/items.lua", data));
  mServer.Serve("/res/android/big.ab", game);
  mServer.Serve("/res/data/db/items.lua", data);
  mServer.SetFault("/res/android/big.ab", TestHttpServer::Fault::DropMidBody(), 1);
  Start();
  ASSERT_TRUE(RunUntilLog("App Startup..."));
  EXPECT_TRUE(mConsole->Contains("Total Download Bytes: 3072 KB..."));
  // The dropped transfer and its retry; the total logged above still counts the file once.
  EXPECT_EQ(mServer.CountFor("/res/android/big.ab"), 2u);
  EXPECT_EQ(LogsWithPrefix("Failed to load '" + mServer.Url("/res/android/big.ab?r=")), 1);
  // The failure was shown, and the progress never ran past the whole.
  bool sawFailure = false;
  float lastGame = 0, firstData = -1, lastData = 0;
  for (const auto& p : mProgress) {
    // A failed file is reported under its own label with its name and progress 0, apart from the
    // running progress of the stage.
    sawFailure |= p.label == GameManager::LANG[9] + "big.ab" && p.progress == 0;
    if (p.label == GameManager::LANG[8]) lastGame = p.progress;
    if (p.label == GameManager::LANG[10]) {
      if (firstData < 0) firstData = p.progress;
      lastData = p.progress;
    }
  }
  EXPECT_TRUE(sawFailure);
  // The data files go on from where the game files ended (on loopback the
  // whole data file may already be there at its first report).
  EXPECT_GE(firstData, 2.0f / 3 - 1e-3);
  EXPECT_NEAR(lastGame, 2.0f / 3, 1e-3);
  EXPECT_FLOAT_EQ(lastData, 1);
  EXPECT_EQ(Read(Cache() / "big.ab"), game);
  EXPECT_EQ(Read(Cache() / "db" / "items.lua"), data);  // sub-folders are created
  EXPECT_FALSE(std::filesystem::exists(Cache() / "big.ab.download"));
  const auto unfinished = Cache() / ".partial";
  EXPECT_TRUE(!std::filesystem::exists(unfinished) || std::filesystem::is_empty(unfinished));
}

TEST_F(GameManagerTest, ADownloadThatDoesNotMatchItsDigestIsRetried) {
  const std::string good = "the real content";
  mServer.Serve("/res/android/version.txt", Line("f.ab", good));
  // The wrong bytes stay until they are swapped below, which leaves time to look into the cache
  // between a failed try and the good one.
  mServer.Serve("/res/android/f.ab", "tampered bytes");
  Start();
  ASSERT_TRUE(RunUntilLogPrefix("Failed to load '" + mServer.Url("/res/android/f.ab?r=")));
  // Nothing unverified stands under the real name.
  EXPECT_FALSE(std::filesystem::exists(Cache() / "f.ab"));
  mServer.Serve("/res/android/f.ab", good);
  ASSERT_TRUE(RunUntilLog("App Startup..."));
  EXPECT_EQ(Read(Cache() / "f.ab"), good);
  // Only a lower bound, because how many wrong tries come before the swap depends on timing.
  EXPECT_GE(mServer.CountFor("/res/android/f.ab"), 2u);
}

TEST_F(GameManagerTest, ADownloadLongerThanItsManifestSizeFailsAtOnceAndIsRetried) {
  const std::string good = "the real content";
  const std::string unsized = "a line without a size still downloads";
  // The second line ends after the digest, so g.ab has no size to be held to and is checked by its
  // digest alone.
  mServer.Serve("/res/android/version.txt", Line("f.ab", good) + "g.ab|" + shell::Util::MD5(unsized) + "\n");
  mServer.Serve("/res/android/f.ab", good);
  mServer.Serve("/res/android/g.ab", unsized);
  // This body has no end, so the client has to give up by itself once more than the 16 bytes from
  // the manifest arrive. The fault holds for one request, and the retry gets the real file.
  mServer.SetFault("/res/android/f.ab", TestHttpServer::Fault::Endless(false), 1);
  Start();
  ASSERT_TRUE(RunUntilLog("App Startup..."));
  EXPECT_EQ(LogsWithPrefix("Failed to load '" + mServer.Url("/res/android/f.ab?r=")), 1);
  EXPECT_EQ(Read(Cache() / "f.ab"), good);
  EXPECT_EQ(Read(Cache() / "g.ab"), unsized);
  EXPECT_EQ(mServer.CountFor("/res/android/f.ab"), 2u);
}

TEST_F(GameManagerTest, ManifestNamesThatEscapeTheCacheAreSkipped) {
  const std::string evil = "evil";
  // One manifest tries to climb out of the cache and the other names an absolute path. ok.ab shows
  // that a skipped line does not stop the files after it.
  mServer.Serve("/res/android/version.txt", Line("../../outside.ab", evil) + Line("ok.ab", "ok"));
  mServer.Serve("/res/data/xversion.txt", Line("/etc/skiff-test", evil));
  mServer.Serve("/res/android/ok.ab", "ok");
  // The file is served as well, so that its absence on disk is not simply owed to a server that
  // has nothing to give.
  mServer.Serve("/res/android/../../outside.ab", evil);
  Start();
  ASSERT_TRUE(RunUntilLog("App Startup..."));
  EXPECT_TRUE(mConsole->Contains("Skipped unsafe manifest name: ../../outside.ab"));
  EXPECT_TRUE(mConsole->Contains("Skipped unsafe manifest name: /etc/skiff-test"));
  EXPECT_FALSE(std::filesystem::exists(mPersistent / "outside.ab"));
  EXPECT_FALSE(std::filesystem::exists("/etc/skiff-test"));
  EXPECT_EQ(Read(Cache() / "ok.ab"), "ok");
}

TEST_F(GameManagerTest, ManifestFailureRunsTheWholeCheckAgain) {
  // Only the data manifest fails, and only once, yet both manifests are asked for twice, because
  // the check starts over from the first.
  mServer.SetFault("/res/data/xversion.txt", TestHttpServer::Fault::Status(404), 1);
  Start();
  ASSERT_TRUE(RunUntilLog("App Startup..."));
  EXPECT_EQ(mServer.CountFor("/res/android/version.txt"), 2u);  // fetched again
  EXPECT_EQ(mServer.CountFor("/res/data/xversion.txt"), 2u);
  bool shown = false;
  // The label begins with LANG[7] and may go on with more text, so only its start is compared.
  for (const auto& p : mProgress) shown |= p.label.rfind(GameManager::LANG[7], 0) == 0 && p.progress == 0;
  EXPECT_TRUE(shown);
}

TEST_F(GameManagerTest, ThePackageIsUnpackedOncePerVersion) {
  // The second entry is named with a backslash, which has to come out as a folder separator: it is
  // unpacked to lua/main.lua.
  test::WriteWithLibzip({{"ab/shipped.ab", "from the package"}, {"lua\\main.lua", "print(1)"}}, mStreaming / "ab.zip");
  Start();
  ASSERT_TRUE(RunUntilLog("App Startup..."));
  EXPECT_TRUE(mConsole->Contains("Extract zip file: " + (mStreaming / "ab.zip").string()));
  EXPECT_TRUE(mConsole->Contains("Extract zip file finish."));
  EXPECT_EQ(Read(Cache() / "ab" / "shipped.ab"), "from the package");
  EXPECT_EQ(Read(Cache() / "lua" / "main.lua"), "print(1)");
  // The stored version marks the package as unpacked and is what the next start compares with.
  EXPECT_EQ(Prefs::GetString("Version"), "1.0");
  bool unpacked = false;
  for (const auto& p : mProgress) unpacked |= p.label == GameManager::LANG[3] && p.progress == 1;
  EXPECT_TRUE(unpacked);

  // The next start of the same version goes straight to the version check.
  std::filesystem::remove(Cache() / "ab" / "shipped.ab");
  // Ends the first run; the cache and the stored version outlive the engine, as they would between
  // two launches.
  mEngine.reset();
  mConsole->Clear();
  Start();
  ASSERT_TRUE(RunUntilLog("App Startup..."));
  EXPECT_EQ(LogsWithPrefix("Extract zip file"), 0);
  EXPECT_FALSE(std::filesystem::exists(Cache() / "ab" / "shipped.ab"));
}

TEST_F(GameManagerTest, AFailedUnpackIsLoggedTheUpdateGoesOnAndTheNextStartUnpacksAgain) {
  const auto zip = mStreaming / "ab.zip";
  // The false stores bad.ab uncompressed, so that its payload can be found as plain text in the
  // archive and changed there.
  test::WriteWithLibzip({{"ab/good.ab", "good"}, {"ab/bad.ab", "bravo-unique-payload", false}}, zip);
  std::string badCrc = Read(zip);
  // Turns the v of bravo into V by flipping one bit. The archive stays readable, but the entry no
  // longer matches its checksum.
  badCrc[badCrc.find("bravo-unique-payload") + 3] ^= 0x20;
  const std::pair<const char*, std::string> cases[] = {
      {"not an archive", "PK\x03\x04 this is not an archive"},
      {"bad checksum", badCrc},
  };
  for (const auto& [label, bytes] : cases) {
    SCOPED_TRACE(label);
    mEngine.reset();
    mConsole->Clear();
    // Makes the request count below that of this one start.
    mServer.ClearRequests();
    Write(zip, bytes);
    Start();
    ASSERT_TRUE(RunUntilLog("App Startup..."));
    EXPECT_EQ(LogsWithPrefix("Failed to extract ab.zip file: " + zip.string() + "\n"), 1);
    EXPECT_FALSE(mConsole->Contains("Extract zip file finish."));
    // With no version stored, the next start does not take the package as done and unpacks it
    // again.
    EXPECT_EQ(Prefs::GetString("Version"), "");
    EXPECT_FALSE(std::filesystem::exists(Cache() / "ab" / "bad.ab"));  // never a partial file
    EXPECT_FALSE(std::filesystem::exists(Cache() / ".partial"));
    // The failed unpacking does not hold up the update, which still asks for the remote manifest.
    EXPECT_EQ(mServer.CountFor("/res/android/version.txt"), 1u);

    // Next start: unpacked again, and this time done.
    test::WriteWithLibzip({{"ab/good.ab", "good"}, {"ab/bad.ab", "fixed"}}, zip);
    mEngine.reset();
    mConsole->Clear();
    mServer.ClearRequests();
    Start();
    ASSERT_TRUE(RunUntilLog("App Startup..."));
    EXPECT_TRUE(mConsole->Contains("Extract zip file finish."));
    EXPECT_EQ(Read(Cache() / "ab" / "bad.ab"), "fixed");
    EXPECT_EQ(Prefs::GetString("Version"), "1.0");
    Prefs::SetString("Version", "");  // the next case starts afresh
    // bad.ab now stands in the cache with its repaired content; left there, it would fail the next
    // case's check that no such file exists.
    std::filesystem::remove_all(Cache());
  }
}

TEST_F(GameManagerTest, NoPackageCountsAsDone) {
  Start();
  ASSERT_TRUE(RunUntilLog("App Startup..."));
  EXPECT_TRUE(mConsole->Contains("Zip file is not found."));
  // Stored although there was nothing to unpack, so a missing package is treated like a finished
  // one.
  EXPECT_EQ(Prefs::GetString("Version"), "1.0");
}

TEST_F(GameManagerTest, ShippedFilesBehindAUrlAreFetched) {
  // As inside an application package: the shipped folder is an address.
  mServer.Serve("/package/Setting.xml", Read(mStreaming / "Setting.xml"));
  // The archive cannot be had, and the run is expected to go on after one request and one logged
  // failure.
  mServer.SetFault("/package/ab.zip", TestHttpServer::Fault::Status(404));
  EngineOptions o = TempOptions();
  o.streamingAssetsPath = mServer.Url("/package");
  // The engine is made directly from the changed options, where the other tests call Start.
  MakePipelineEngine(o);
  ASSERT_TRUE(RunUntilLog("App Startup..."));
  EXPECT_EQ(mServer.CountFor("/package/Setting.xml"), 1u);
  EXPECT_EQ(mServer.CountFor("/package/ab.zip"), 1u);
  EXPECT_EQ(LogsWithPrefix("Failed to load ab.zip file: " + mServer.Url("/package/ab.zip") + "\nHTTP/1.1 404"), 1);
  EXPECT_EQ(AppConst::AppVersion, "1.0");
}

TEST(VersionFileTest, DecodeRules) {
  // An entry needs at least a name and a digest, so the blank line and junk drop out, while b|d2
  // further down is taken without a size. Names keep the order of the file.
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> names;
  } cases[] = {
      {"plain", "a|d1|1\nb|d2|2", {"a", "b"}},
      {"final LF", "a|d1|1\nb|d2|2\n", {"a", "b"}},
      {"one-field lines add nothing", "\njunk\na|d1|1\n", {"a"}},
      {"extra fields ignored", "a|d1|1|x|y", {"a"}},
      {"repeated name keeps the first", "a|d1|1\na|d2|2", {"a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VersionManifest m;
    GameManager::DecodeVersionFile(c.text, m);
    EXPECT_EQ(m.names, c.names);
  }
  VersionManifest m;
  // Lines are split at LF alone, which leaves the CR on the last field of each.
  GameManager::DecodeVersionFile("a|d1|12\r\nb|d2\r\n", m);
  EXPECT_EQ(m.dict["a"], "d1");
  EXPECT_EQ(m.size["a"], 12u);     // the CR is read past in the size
  EXPECT_EQ(m.dict["b"], "d2\r");  // but stays part of a last digest field
  VersionManifest dup;
  GameManager::DecodeVersionFile("a|d1|1\na|d2|2", dup);
  // The list of names alone would not show which of the two digests was kept.
  EXPECT_EQ(dup.dict["a"], "d1");
}

TEST(VersionFileTest, ArchitectureFilter) {
  const bool is32 = AppConst::Is32Bit();
  // True means the bundle is left out. Among names that start with lua, luaconfig.ab passes,
  // lua32_ and lua64_ pass on the build they fit, and luafoo.ab does not; data_lua.ab passes
  // because lua is not at its start. On a 64-bit build lua32_main.ab is therefore expected to be
  // skipped.
  struct Case {
    const char* name;
    bool skipped;
  } cases[] = {
      {"ui.ab", false},        {"luaconfig.ab", false}, {"lua32_main.ab", !is32},
      {"lua64_main.ab", is32}, {"luafoo.ab", true},     {"data_lua.ab", false},
  };
  for (const auto& c : cases) EXPECT_EQ(GameManager::FilterAssetBundle(c.name), c.skipped) << c.name;
}

}  // namespace
}  // namespace skiff::shell
