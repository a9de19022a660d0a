// The script host on the whole start-up: script bundles built by skiff-pack,
// shipped with the game, run through the update pipeline into "main".
#include <gtest/gtest.h>

#include "engine/assets/BundleWriter.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "shell/app/Main.h"
#include "shell/assets/PoolManager.h"
#include "shell/audio/AudioManager.h"
#include "shell/core/AppFacade.h"
#include "shell/core/LuaConst.h"
#include "shell/core/PreloadMediator.h"
#include "shell/native/NetworkManager.h"
#include "shell/native/TimerManager.h"
#include "shell/script/LuaLoader.h"
#include "shell/script/LuaManager.h"
#include "tests/shell/script/ScriptHostFixture.h"

namespace skiff::shell {

// What a test tells its scripts before they start.
class ScriptFlags {
  // Static fields shared by the C++ tests and the Lua scripts. They belong to the process, not to
  // an engine, so they survive a restart within a test and have to be reset between tests.
  SKIFF_STATIC_CLASS(ScriptFlags)
 public:
  // The script clears this before it calls ExitGame, so the second main does not exit again.
  static inline bool exitOnce = false;
  static inline int mainRuns = 0;
};

// Makes the fields readable and writable from Lua under these names. The fixture's mTypes member
// is what registers the class, so scripts in other fixtures do not see it.
SKIFF_DEFINE_STATIC_CLASS(ScriptFlags) {
  t.staticField("exitOnce", &ScriptFlags::exitOnce, "call ExitGame from the first main");
  t.staticField("mainRuns", &ScriptFlags::mainRuns, "how often main ran");
}

namespace {

namespace fs = std::filesystem;

class ScriptHostTest : public test::ScriptHostFixture {
 protected:
  // Registered for the test's life only.
  test::TestTypes mTypes{ScriptFlags::StaticType()};
  void SetUp() override {
    test::ScriptHostFixture::SetUp();
    ScriptFlags::exitOnce = false;
    ScriptFlags::mainRuns = 0;
  }
};

// The require stands outside main, so it runs while main.lua loads; if the module were not found,
// main would never be defined.
const char* MAIN = R"(
local hero = require "game.hero"
function main()
  ScriptFlags.mainRuns = ScriptFlags.mainRuns + 1
  print("main ran with " .. hero.name)
end
)";

TEST_F(ScriptHostTest, StartUpRunsMainOnceWithModulesFromTheBundles) {
  Ship({{"main.lua", MAIN}, {"game/hero.lua", "return {name = 'Oar'}"}});
  Start();
  ASSERT_TRUE(RunUntilLog("main ran with Oar")) << mConsole->Dump();
  Settle();
  EXPECT_EQ(ScriptFlags::mainRuns, 1);
  EXPECT_EQ(Count("LuaState start"), 1);
  // The start-up script gave the scripts their frame events.
  LuaState* lua = Lua()->state();
  // A failing assert in the script raises an error, which DoString reports as false. The counter
  // starts at 0 right before the three settled frames, so it must read exactly 3.
  ASSERT_TRUE(lua->DoString("ticks = 0; UpdateBeat:Add(function() ticks = ticks + 1 end)"));
  Settle(3);
  EXPECT_TRUE(lua->DoString("assert(ticks == 3, ticks)"));
  EXPECT_EQ(AppFacade::Instance()->RetrieveMediator(PreloadMediator::NAME), nullptr) << "the preload view is done";
}

// Content the start-up cannot do without: it stops at the manager that needs
// it, logs why, and leaves the rest alone (the preload view stays).
TEST_F(ScriptHostTest, StartUpStopsWithoutItsScriptsOrItsBundleIndex) {
  const fs::path ab = mStreaming / "ab";
  struct Case {
    const char* what;
    std::map<std::string, std::string> scripts;
    std::function<void()> damage;
    const char* error;
    // Whether the Lua state is expected to come up before the failure. It does when main.lua
    // itself is at fault, but not when the script bundles cannot be opened or the asset manager
    // fails first.
    bool scriptsStart;
  };
  // Writes a well-formed bundle holding one text asset, so that the malformed case fails on the
  // text inside, whose second line has no "|" part, and not on the archive.
  const auto writeBundle = [&](const char* file, const char* asset, const char* text) {
    BundleWriter w(file);
    w.AddAsset({{"name", asset}, {"type", "TextAsset"}}, std::string(asset) + ".txt", text);
    std::string why;
    ASSERT_TRUE(w.Write(ab / file, &why)) << why;
  };
  const std::map<std::string, std::string> good = {{"main.lua", "function main() print('main ran') end"}};
  const Case cases[] = {
      {"no luaconfig.ab", good, [&] { fs::remove(ab / "luaconfig.ab"); },
       "LuaManager Initialize failed: the script bundles cannot be opened", false},
      {"no main.lua", {{"other.lua", "return 1"}}, nullptr, "LuaManager: main.lua cannot be run", true},
      {"no function main", {{"main.lua", "x = 1"}}, nullptr, "LuaManager: main.lua defines no function main", true},
      {"main raises",
       {{"main.lua", "function main() error('boom') end"}},
       nullptr,
       "LuaManager: main raised an error",
       true},
      {"damaged index.ab", good, [&] { Write(ab / "index.ab", "not an archive"); },
       "AssetManager Initialize failed: ", false},
      {"malformed assetconfig.ab", good, [&] { writeBundle("assetconfig.ab", "AssetConfig", "ui|1\nLua64"); },
       "AssetManager Initialize failed: ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mConsole->Clear();
    Ship(c.scripts);
    // Damage has to follow Ship, which copies the packed bundles over the folder and would undo
    // it.
    if (c.damage) c.damage();
    Start();
    // This line is logged by failing start-ups too, so it marks a point in time and not success.
    // The extra frames give the start-up the chance to go on wrongly.
    ASSERT_TRUE(RunUntilLog("App Startup...")) << mConsole->Dump();
    Settle(3);
    // Matched by prefix because the asset manager's messages continue with the particular reason.
    EXPECT_GE(LogsWithPrefix(c.error), 1) << mConsole->Dump();
    EXPECT_EQ(Count("LuaState start"), c.scriptsStart ? 1 : 0);
    EXPECT_FALSE(mConsole->Contains("main ran"));
    AppFacade* app = AppFacade::Instance();
    EXPECT_FALSE(app->GetManager<NetworkManager>()->isInit);
    EXPECT_FALSE(app->GetManager<AudioManager>()->isInit);
    EXPECT_NE(app->RetrieveMediator(PreloadMediator::NAME), nullptr);
    // The engine is torn down before the next round replaces the bundles and starts a new one.
    mEngine.reset();
  }
}

TEST_F(ScriptHostTest, OnlyListedBundlesOfThisWidthAreSearched) {
  // Rule 2 gives every script its own bundle: lua64_main.ab, ...
  Ship({{"main.lua", "function main() print(pcall(require, 'game.hero')) end"}, {"game/hero.lua", "return {}"}},
       "Lua32|2\nLua64|2\n");
  // Written after Ship, which would otherwise put the packed list back. The bundle with
  // game/hero.lua is shipped but not listed, so require fails and pcall prints "false" followed by
  // the message.
  ListScriptBundles("lua32_main.ab\nlua32_skiff.ab\nlua64_main.ab\nlua64_skiff.ab\nlua64_sproto.ab");
  Start();
  ASSERT_TRUE(RunUntilLogPrefix("false")) << mConsole->Dump();
  EXPECT_NE(mConsole->Dump().find("no script 'game/hero.lua' in the script bundles"), std::string::npos);
  EXPECT_EQ(mConsole->Dump().find("lua32_main.ab"), std::string::npos) << "the other width is never opened";
  EXPECT_NE(mConsole->Dump().find("Load AssetBundle: " + (mStreaming / "ab" / "lua64_main.ab").string()),
            std::string::npos);
}

TEST(LuaLoaderListing, NamesOfThisWidthOnceAndOnlyInsideTheFolder) {
  using namespace std::string_literals;
  std::vector<std::string> refused;
  // The carriage return is trimmed, the repeated name is kept once, and the lua32 and capitalised
  // names are passed over without being reported. Names with a path or a NUL byte are returned as
  // refused. The s suffix keeps the text after the NUL, and the expected name needs its length of
  // 10 given for the same reason.
  const auto names = LuaLoader::ListedBundles(
      "lua64_main.ab\r\nlua32_main.ab\nlua64_main.ab\nlua64/../../etc.ab\nlua64_a.ab\nLua64_b.ab\nlua64\0x.ab\n"s,
      "Lua64", &refused);
  EXPECT_EQ(names, (std::vector<std::string>{"lua64_main.ab", "lua64_a.ab"}));
  EXPECT_EQ(refused, (std::vector<std::string>{"lua64/../../etc.ab", std::string("lua64\0x.ab", 10)}));
}

TEST_F(ScriptHostTest, DataScriptsComeFromTheCache) {
  Ship({{"main.lua", "function main() print('item ' .. require('database.item').sword) end"},
        {"database/item.lua", "return {sword = 'from the bundle'}"}});
  // The cached name is the script's path with "_" for "/", a lua64_ prefix and a .bytes suffix.
  // Both copies exist, so the printed text tells which one was used.
  Write(Cache() / "lua64_database_item.lua.bytes", "return {sword = 'from the cache'}");
  Start();
  ASSERT_TRUE(RunUntilLogPrefix("item ")) << mConsole->Dump();
  EXPECT_TRUE(mConsole->Contains("item from the cache"));
}

TEST_F(ScriptHostTest, PauseAndResumeCallOnlyTheFunctionsThatExist) {
  struct Case {
    const char* functions;
    int pauses, resumes;
  };
  const Case cases[] = {{"", 0, 0},
                        {"function resume() print('resumed') end", 0, 1},
                        {"function pause() print('paused') end function resume() print('resumed') end", 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.functions);
    mConsole->Clear();
    Ship({{"main.lua", std::string("function main() print('up') end ") + c.functions}});
    Start();
    ASSERT_TRUE(RunUntilLog("up")) << mConsole->Dump();
    mEngine->PostPause(true);
    // A step after each posted event lets it be handled before the opposite one is posted.
    Step(1);
    mEngine->PostPause(false);
    Step(1);
    EXPECT_EQ(Count("paused"), c.pauses);
    EXPECT_EQ(Count("resumed"), c.resumes);
    mEngine.reset();
  }
}

// Looks functions up through nested tables, then follows a handle across the teardown of the state
// it came from. A lookup that fails at any part of the name gives an empty function and no error.
TEST_F(ScriptHostTest, FunctionsByDottedNameAndNoneAfterTeardown) {
  Ship({{"main.lua", "sdk_mgr = {message = function(a, b) print('sdk ' .. a .. ' ' .. b) end} function main() end"}});
  Start();
  ASSERT_TRUE(RunUntilLog("App Startup...")) << mConsole->Dump();
  LuaManager* lua = Lua();
  LuaFunction message = lua->GetFunction("sdk_mgr.message");
  ASSERT_TRUE(message);
  EXPECT_TRUE(message.Call("a", "b"));
  EXPECT_TRUE(mConsole->Contains("sdk a b"));
  EXPECT_FALSE(lua->GetFunction("sdk_mgr.missing"));
  EXPECT_TRUE(mConsole->Contains("Lua function sdk_mgr.missing not exists"));
  EXPECT_FALSE(lua->GetFunction("nothing.at.all"));

  const size_t live = lua->state()->liveHandles();
  // The task runs up to its first wait inside StartTask, so the old state is already gone on the
  // next line, without a step.
  StartTask(lua, lua->Restart());  // tears down now, builds again a frame later
  EXPECT_FALSE(lua->GetFunction("sdk_mgr.message"));
  EXPECT_FALSE(message.Call("a", "b")) << "a handle kept past its state is inert";
  // Giving the handle back after its state has gone must also be harmless.
  message.Dispose();
  EXPECT_GE(live, 1u);
  Step(2);
  EXPECT_TRUE(lua->hasState());
  EXPECT_FALSE(lua->GetFunction("sdk_mgr.message")) << "the new state has not run main.lua";
}

// The first main counts to 1, clears exitOnce and asks for the exit; the second counts to 2, finds
// the flag off and stays. Two app start-ups but one facade start-up show how far the restart
// reaches.
TEST_F(ScriptHostTest, ExitGameRestartsWithOneMainObjectAndRunsMainAgain) {
  Ship({{"main.lua", R"(
function main()
  ScriptFlags.mainRuns = ScriptFlags.mainRuns + 1
  print("main " .. ScriptFlags.mainRuns)
  if ScriptFlags.exitOnce then
    ScriptFlags.exitOnce = false
    LuaHelper.GetGameManager():ExitGame()
  end
end)"}});
  ScriptFlags::exitOnce = true;
  Start();
  ASSERT_TRUE(RunUntilLog("main 2", 20)) << mConsole->Dump();
  EXPECT_TRUE(mConsole->Contains("Exit Game..."));
  EXPECT_EQ(Count("App Startup..."), 2);
  Settle();
  EXPECT_EQ(ScriptFlags::mainRuns, 2);
  EXPECT_EQ(Count("Facade Startup."), 1) << "the facade and its main object live on";
  int mains = 0;
  Object::ForEachLive([&](const Object* o) {
    // Objects already marked as destroyed are left out, so a main object on its way out is not
    // counted as a second one.
    if (const auto* m = dynamic_cast<const Main*>(o); m && !m->IsDestroyed()) ++mains;
  });
  EXPECT_EQ(mains, 1);
  EXPECT_NE(AppFacade::Instance()->MainObject(), nullptr);
}

TEST_F(ScriptHostTest, RepairGameDownloadsOnlyTheFilesThatNoLongerMatch) {
  Ship({{"main.lua", "function main() print('main') end"}});
  const std::string broken = "bundle that will be damaged", kept = "bundle that stays good";
  mServer.Serve("/res/android/version.txt", Line("broken.ab", broken) + Line("kept.ab", kept));
  mServer.Serve("/res/android/broken.ab", broken);
  mServer.Serve("/res/android/kept.ab", kept);
  Start();
  ASSERT_TRUE(RunUntilLog("main")) << mConsole->Dump();
  // Makes sure that the first start-up really downloaded the file, so the damage below replaces a
  // good copy. At this point both files have been fetched once; the repair should raise only the
  // broken one to 2.
  ASSERT_EQ(Read(Cache() / "broken.ab"), broken);
  Write(Cache() / "broken.ab", "damaged on disk");

  AppFacade::Instance()->GetManager<GameManager>()->RepairGame();
  ASSERT_TRUE(StepUntil([&] { return Count("App Startup...") == 2; }, 20)) << mConsole->Dump();
  EXPECT_TRUE(mConsole->Contains("Repair Game..."));
  EXPECT_EQ(Read(Cache() / "broken.ab"), broken);
  EXPECT_EQ(mServer.CountFor("/res/android/broken.ab"), 2u);
  EXPECT_EQ(mServer.CountFor("/res/android/kept.ab"), 1u) << "a cached file that matches is not fetched again";
  EXPECT_TRUE(fs::exists(Cache() / "version.txt")) << "the manifest is written again";
}

TEST_F(ScriptHostTest, MainRunsAfterLanguageAndAssetsAndBeforeNetworkAndAudio) {
  // The flags are printed from inside main because they have to be read while it runs. By the time
  // the C++ checks below look, network and audio are up as well.
  Ship({{"main.lua", R"(
function main()
  local function up(m) return tostring(m.isInit) end
  print("at main: lang " .. up(LuaHelper.GetLangManager()) .. " assets " .. up(LuaHelper.GetAssetManager()) ..
        " network " .. up(LuaHelper.GetNetManager()) .. " audio " .. up(LuaHelper.GetAudioManager()))
end)"}});
  Start();
  ASSERT_TRUE(RunUntilLogPrefix("at main: ")) << mConsole->Dump();
  EXPECT_TRUE(mConsole->Contains("at main: lang true assets true network false audio false")) << mConsole->Dump();
  AppFacade* app = AppFacade::Instance();
  EXPECT_TRUE(app->GetManager<NetworkManager>()->isInit);
  EXPECT_TRUE(app->GetManager<AudioManager>()->isInit);
  // Left to the scripts.
  EXPECT_FALSE(app->GetManager<TimerManager>()->isInit);
  EXPECT_FALSE(app->GetManager<PoolManager>()->isInit);
}

// The script reads package.preload, where a library can be offered without being loaded, so the
// socket and mime entries can be checked without opening them. Only the debugger is actually
// required, under pcall, so that a missing file becomes a printed line.
TEST_F(ScriptHostTest, LuaConstSwitchesDecideTheSocketLibrariesAndTheDebugger) {
  Ship({{"main.lua", R"(
function main()
  local function has(name) return tostring(package.preload[name] ~= nil) end
  print("socket " .. has("socket.core") .. " mime " .. has("mime.core") .. " debugger " .. has("mobdebug"))
  if package.preload["mobdebug"] then
    local ok, m = pcall(require, "mobdebug")
    print(ok and ("debugger " .. m.from) or ("no debugger: " .. tostring(m)))
  end
end)"}});
  const fs::path debugger = mPersistent / "Android" / "Lua" / "mobdebug" / "mobdebug.lua";
  struct Case {
    bool socket, debugger, debuggerFile;
    std::vector<std::string> lines;
  } cases[] = {
      {true, false, true, {"socket true mime true debugger false"}},  // the values at start
      {false, false, true, {"socket false mime false debugger false"}},
      {true, true, true, {"socket true mime true debugger true", "debugger mobdebug"}},
      {true, true, false, {"socket true mime true debugger true"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.front() + (c.debuggerFile ? "" : ", no debugger file"));
    mConsole->Clear();
    fs::remove(debugger);
    // require passes the module name to the chunk as its first argument, so "..." yields
    // "mobdebug" and the script prints "debugger mobdebug".
    if (c.debuggerFile) Write(debugger, "return {from = ...}");
    // Each engine starts from the values at start; the switches count when the state is built.
    EXPECT_TRUE(LuaConst::openLuaSocket);
    EXPECT_FALSE(LuaConst::openLuaDebugger);
    // Set before Start, because the state is built during it and later changes would not reach the
    // libraries it offers.
    LuaConst::openLuaSocket = c.socket;
    LuaConst::openLuaDebugger = c.debugger;
    Start();
    ASSERT_TRUE(RunUntilLogPrefix("socket ")) << mConsole->Dump();
    Settle(2);
    for (const std::string& line : c.lines) EXPECT_TRUE(mConsole->Contains(line)) << mConsole->Dump();
    // The entry is still offered when the file is absent; the failure comes only from require. Its
    // message holds a path known only at run time, so it is checked here and not in the table.
    if (c.debugger && !c.debuggerFile) {
      const std::string missing = "no debugger: the remote debugger's script " + debugger.string() + " cannot be read";
      EXPECT_NE(mConsole->Dump().find(missing), std::string::npos) << mConsole->Dump();
    }
    mEngine.reset();
  }
}

}  // namespace
}  // namespace skiff::shell
