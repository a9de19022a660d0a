// The script surface as scripts see it, through a real start-up: the
// facade, Util's properties and helpers, the asset manager's nil results,
// what stays hidden, and the clean-up that ClearMemory does.
#include <gtest/gtest.h>

#include "engine/assets/BundleWriter.h"
#include "shell/util/Util.h"
#include "tests/shell/script/ScriptHostFixture.h"

namespace skiff::shell {
namespace {

class ScriptSurfaceTest : public test::ScriptHostFixture {
 protected:
  // ui.ab with the text asset "note" (ui/note.txt under the rule ui|1).
  void ShipNote() {
    BundleWriter w("ui.ab");
    w.AddAsset({{"name", "note"}, {"type", "TextAsset"}}, "note.txt", "hello");
    std::string why;
    ASSERT_TRUE(w.Write(mStreaming / "ab" / "ui.ab", &why)) << why;
  }
};

// Each probe is evaluated inside main and printed as "<expression> => <result>".
const char* PROBE_MAIN = R"(
function hello(a, b, c) print("hello " .. tostring(a) .. " " .. tostring(b) .. " " .. tostring(c)) end
function twice(n) return n * 2 end
function main()
  for _, expr in ipairs(PROBES) do
    local f = assert(loadstring("return " .. expr))
    local ok, result = pcall(f)
    print(expr .. " => " .. (ok and tostring(result) or "error"))
  end
  print("probes done")
end
)";

TEST_F(ScriptSurfaceTest, MembersReadAsPropertiesFunctionsAndNil) {
  const std::pair<const char*, const char*> probes[] = {
      // The facade is a value with the instance's members.
      {"AppFacade.Instance.MainObject == LuaHelper.GetGameManager().gameObject", "true"},
      {"AppFacade.Instance == AppFacade.Instance", "true"},
      {"type(AppFacade.Instance.Startup)", "function"},
      {"(function() AppFacade.Instance.MainObject = nil end)()", "error"},
      {"AppFacade.GetManager", "nil"},
      // Util: read-only properties, nil conversions, the script-call helper.
      {"type(Util.NetAvailable)", "boolean"},
      {"Util.IsWifi", "true"},
      {"(function() Util.NetAvailable = false end)()", "error"},
      {"Util.Int(nil) + Util.Long(nil) + Util.Float(nil)", "0"},
      {"Util.Int(2.5)", "2"},
      {"Util.Int({})", "error"},
      {"Util.SetMemoryHooks", "nil"},
      {"Util.CallLuaFunction('hello')", "nil"},
      {"Util.CallLuaFunction('no.such.function')", "nil"},
      // The libraries, as the host opens them.
      {"struct == package.loaded.struct and pb == package.loaded.pb and lpeg == package.loaded.lpeg", "true"},
      {"type(struct.pack) .. type(pb.encode) .. type(lpeg.match)", "functionfunctionfunction"},
      {"type(package.loaded['sproto.core'].newproto)", "function"},
      {"type(package.preload['socket.core']) .. type(package.preload['mime.core'])", "functionfunction"},
      {"type(package.loaded.cjson.encode)", "function"},
      {"cjson", "nil"},
      // Pools are the host's own.
      {"PoolManager", "nil"},
      // The asset manager answers nil where nothing is found.
      {"LuaHelper.GetAssetManager():GetAssetBundleName('nowhere/a.png')", "nil"},
      {"LuaHelper.GetAssetManager():GetAssetBundleName('ui/note.txt')", "ui.ab"},
      {"LuaHelper.GetAssetManager():LoadAll('nowhere/a.png')", "nil"},
      {"LuaHelper.GetAssetManager():LoadAll('ui/missing.txt')", "nil"},
      {"LuaHelper.GetAssetManager():LoadAll('ui/note.txt')[1].text", "hello"},
      // Entries of an animation sequence are tables, copied both ways.
      {"(function() local s = SceneObject.Create():AddComponent(AnimationSequence) "
       "s.configs = {{name = 'walk', times = 2}, {name = 'idle'}} "
       "return s.configs[1].name .. s.configs[1].times .. s.configs[2].name .. s.configs[2].times end)()",
       "walk2idle1"},
      {"(function() SceneObject.Create():AddComponent(AnimationSequence).configs = {{times = 2}} end)()", "error"},
      {"(function() SceneObject.Create():AddComponent(AnimationSequence).configs = {{name = 'a', times = 0.5}} end)()",
       "error"},
  };
  std::string list = "PROBES = {";
  for (const auto& [expr, _] : probes) list += "[==[" + std::string(expr) + "]==],";
  ShipNote();
  Ship({{"main.lua", list + "}\n" + PROBE_MAIN}});
  Start();
  ASSERT_TRUE(RunUntilLog("probes done")) << mConsole->Dump();
  for (const auto& [expr, result] : probes)
    EXPECT_TRUE(mConsole->Contains(std::string(expr) + " => " + result)) << expr << "\n" << mConsole->Dump();
  EXPECT_EQ(Count("hello nil nil nil"), 1);
  EXPECT_TRUE(mConsole->Contains("Lua function no.such.function not exists"));

  // The host's forms pass their arguments in order and take the first result.
  Util::CallLuaFunction("hello", 1, "two", true);
  EXPECT_TRUE(mConsole->Contains("hello 1 two true"));
  EXPECT_EQ(Util::InvokeLuaFunction<int>("twice", 21), 42);
  EXPECT_EQ(Util::InvokeLuaFunction<int>("absent", 21), 0);
  const size_t live = Lua()->state()->liveHandles();
  Util::CallLuaFunction("hello", 1);
  EXPECT_EQ(Lua()->state()->liveHandles(), live) << "the handle is given back after the call";
}

TEST_F(ScriptSurfaceTest, ClearMemoryCollectsTheStateThenUnloadsUnusedAssets) {
  ShipNote();
  Ship({{"main.lua", R"(
function main()
  local am = LuaHelper.GetAssetManager()
  note = am:LoadText("ui/note.txt")
  am:UnloadAssetBundle("ui.ab")  -- the asset outlives its bundle
  local p = newproxy(true)
  getmetatable(p).__gc = function() print("collected") end
  p = nil
  Util.CollectGarbage()
  print("kept " .. tostring(not IsNull(note)))
  Util.ClearMemory()
  print("unloaded " .. tostring(IsNull(note)))
end)"}});
  Start();
  ASSERT_TRUE(RunUntilLogPrefix("unloaded ")) << mConsole->Dump();
  const std::vector<std::string> lines = mConsole->texts();
  const auto at = [&](const std::string& text) { return std::find(lines.begin(), lines.end(), text) - lines.begin(); };
  EXPECT_LT(at("collected"), at("kept true")) << "CollectGarbage runs a full collection at once";
  EXPECT_TRUE(mConsole->Contains("kept true"));
  EXPECT_TRUE(mConsole->Contains("unloaded true")) << mConsole->Dump();
}

}  // namespace
}  // namespace skiff::shell
