// Hostile scripts run in a real script host: a LuaClient on a scene object,
// its state fed from memory. None may crash the host; each gets its error or
// behaviour, and the frame goes on.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/lua/LuaBuiltinScripts.h"
#include "engine/lua/LuaClient.h"
#include "engine/lua/LuaWaits.h"
#include "tests/engine/lua/LuaFixture.h"

namespace skiff {

// Members that call back into the scripts, take tables and classes, and
// take integers.
class Hostile : public Behaviour {
  SKIFF_OBJECT(Hostile)
 public:
  LuaFunction listener;
  std::function<void(int)> onCount;
  int count = 0;
  long long big = 0;

  void Listen(LuaFunction f) {
    listener.Dispose();
    listener = std::move(f);
  }
  void Fire() { listener.Call(); }
  int Call(std::function<int(int)> f, int n) { return f ? f(n) : -1; }
  int Sum(std::vector<int> v) {
    int sum = 0;
    for (int x : v) sum += x;
    return sum;
  }
  std::string Named(const TypeInfo* t) { return t ? t->name : "none"; }
  const TypeInfo* Self() const { return StaticType(); }
  int Take(int v) { return v; }
  static int Twice(int v) { return v * 2; }
  void OnDestroy() override { listener.Dispose(); }
};

SKIFF_DEFINE_TYPE(Hostile, Behaviour::StaticType()) {
  t.field("onCount", &Hostile::onCount, "told a count");
  t.field("count", &Hostile::count, "an int");
  t.field("big", &Hostile::big, "a long long");
  t.method("Listen", &Hostile::Listen, "keeps a listener");
  t.method("Fire", &Hostile::Fire, "calls the listener");
  t.method("Call", &Hostile::Call, "calls f(n)");
  t.method("Sum", &Hostile::Sum, "adds an array");
  t.method("Named", &Hostile::Named, "a class's name");
  t.readOnly("self", &Hostile::Self, "its own class");
  t.method("Take", &Hostile::Take, "takes an int");
  t.staticMethod("Twice", &Hostile::Twice, "v times 2");
}

// The script host: scripts from memory, the binding's own among them.
class ScriptHost : public LuaClient {
 public:
  test::MemoryLoader* files() { return static_cast<test::MemoryLoader*>(loader()); }
  // Starts the state, runs main.lua and its "main", starts the ticker.
  void Boot() {
    StartState();
    state()->DoFile("main.lua");
    if (LuaFunction main = state()->GetFunction("main")) {
      main.Call();
      main.Dispose();
    }
    StartLooper();
  }

 protected:
  std::unique_ptr<LuaFileLoader> InitLoader() override {
    auto loader = std::make_unique<test::MemoryLoader>();
    for (const auto& [name, text] : BuiltinScripts()) loader->files[name] = text;
    return loader;
  }
};

namespace {

class LuaClientTest : public test::EngineTest {
 protected:
  test::TestTypes mTypes{Hostile::StaticType()};
  void SetUp() override {
    EngineTest::SetUp();
    MakeHost();
  }
  // Root > Main with a Hostile and the host.
  void MakeHost() {
    mRoot = SceneObject::Create("Root");
    mMain = SceneObject::Create("Main");
    mMain->transform()->SetParent(mRoot->transform());
    mHostile = mMain->AddComponent<Hostile>();
    mHost = mMain->AddComponent<ScriptHost>();
  }
  // Boots the host with `main` as main.lua; `host`, `client` and `root` are
  // globals by then.
  void Boot(const std::string& main) {
    lua_State* L = mHost->state()->L();
    LuaPush(L, mHostile);
    lua_setglobal(L, "host");
    LuaPush(L, static_cast<Object*>(mHost));
    lua_setglobal(L, "client");
    LuaPush(L, mRoot);
    lua_setglobal(L, "root");
    mHost->files()->files["main.lua"] = main;
    mHost->Boot();
  }
  // The error `code` raises in the host's state ("" when it runs).
  std::string ErrorOf(const std::string& code) {
    lua_State* L = mHost->state()->L();
    const int top = lua_gettop(L);
    std::string e;
    if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0)
      e = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
    lua_settop(L, top);
    return e;
  }
  std::string Global(const char* name) {
    lua_State* L = mHost->state()->L();
    lua_getglobal(L, name);
    std::string out = lua_isboolean(L, -1)  ? (lua_toboolean(L, -1) ? "true" : "false")
                      : lua_tostring(L, -1) ? lua_tostring(L, -1)
                                            : luaL_typename(L, -1);
    lua_pop(L, 1);
    return out;
  }
  int Errors(const std::string& containing) const {
    int n = 0;
    for (const test::LogLine& l : mConsole->lines())
      n += l.level == LogLevel::Error && l.text.find(containing) != std::string::npos;
    return n;
  }

  SceneObject* mRoot = nullptr;
  SceneObject* mMain = nullptr;
  Hostile* mHostile = nullptr;
  ScriptHost* mHost = nullptr;
};

// Scripts calling the binding's metamethods and members with what they do
// not take. Each raises its error in the script; the host goes on.
TEST_F(LuaClientTest, MisusedMembersRaiseTheirErrorsInTheScript) {
  Boot("function main() end");
  const struct {
    const char* code;
    const char* error;  // a part of the message
  } cases[] = {
      // foreign first arguments to the metamethods of host objects
      {"debug.getmetatable(host).__index(nil, 'count')", "invalid arguments to method: Hostile.__index"},
      {"debug.getmetatable(host).__index(io.stdout, 'count')", "invalid arguments to method: Hostile.__index"},
      {"debug.getmetatable(host).__index(client, 'count')", "invalid arguments to method: Hostile.__index"},
      {"debug.getmetatable(host).__index(newproxy(), 'count')", "invalid arguments to method: Hostile.__index"},
      {"debug.getmetatable(host).__index(Hostile.__skifftype, 'count')",
       "invalid arguments to method: Hostile.__index"},
      {"debug.getmetatable(host).__newindex('s', 'count', 1)", "invalid arguments to method: Hostile.__newindex"},
      {"debug.getmetatable(host).__newindex(io.stdout, 'count', 1)", "invalid arguments to method: Hostile.__newindex"},
      {"debug.getmetatable(host).__tostring(42)", "invalid arguments to method: Object.__tostring"},
      {"debug.getmetatable(host).__tostring(io.stdout)", "invalid arguments to method: Object.__tostring"},
      {"host.Fire(client)", "invalid arguments to method: Hostile.Fire"},
      {"host.Fire(io.stdout)", "invalid arguments to method: Hostile.Fire (call it with ':')"},
      // a borrowed metatable does not make a host object
      {"debug.setmetatable(io.stdout, debug.getmetatable(host)); return io.stdout.count",
       "invalid arguments to method: Hostile.__index"},
      // value types
      {"debug.getmetatable(Vector3()).__index(42, 'x')", "invalid arguments to method: Vector3.__index"},
      {"debug.getmetatable(Vector3()).__newindex(io.stdout, 'x', 1)",
       "invalid arguments to method: Vector3.__newindex"},
      {"debug.getmetatable(Color()).__tostring({})", "invalid arguments to method: Color.__tostring"},
      {"debug.getmetatable(Vector2()).__unm(1)", "invalid arguments to method: Vector2.__unm"},
      {"debug.getmetatable(Vector2()).__mul(1, 2)", "Vector2: multiply by a number or a Vector2"},
      // metatables are protected
      {"setmetatable(Hostile, {})", "cannot change a protected metatable"},
      {"setmetatable(Vector3, {})", "cannot change a protected metatable"},
      {"assert(getmetatable(host) == false and getmetatable(Vector3()) == false, 'hidden') error('ok')", "ok"},
      // numbers an integer cannot hold
      {"host.count = 1e308", "Hostile.count: number out of range"},
      {"host.count = 0/0", "Hostile.count: number out of range"},
      {"host.count = 2147483648", "Hostile.count: number out of range"},
      {"host.big = 2^63", "Hostile.big: number out of range"},
      {"host:Take(-1/0)", "Hostile.Take: number out of range"},
      {"host:Take(-2147483649)", "Hostile.Take: number out of range"},
      {"Hostile.Twice(0/0)", "Hostile.Twice: number out of range"},
      {"Hostile.Twice(2147483648)", "Hostile.Twice: number out of range"},
      {"Screen.sleepTimeout = 2147483648", "Screen.sleepTimeout: number out of range"},
      {"RectOffset(2^40)", "RectOffset.New: number out of range"},
      {"RectOffset():Set(0/0)", "RectOffset.Set: number out of range"},
      {"RectOffset().left = -1/0", "RectOffset.left: number out of range"},
      {"host:Take(2.5)", "invalid arguments to method: Hostile.Take"},
      // argument tables whose metamethods raise are read raw
      {"local t = setmetatable({}, {__index = function() error('boom') end}); assert(host:Sum(t) == 0); "
       "host:Named(t)",
       "invalid arguments to method: Hostile.Named"},
      {"local t = setmetatable({1, 2}, {__index = function() error('boom') end, __len = function() error('boom') end});"
       "error('sum ' .. host:Sum(t))",
       "sum 3"},
      {"setmetatable(_G, {__index = function() error('boom') end}); "
       "local ok, name = pcall(host.Named, host, host.self); setmetatable(_G, nil); error(name)",
       "Hostile"},
  };
  for (const auto& c : cases) {
    const std::string error = ErrorOf(c.code);
    EXPECT_NE(error.find(c.error), std::string::npos) << c.code << "\n  raised: " << error;
  }
  // In range, the same members work.
  EXPECT_EQ(ErrorOf("host.count = 2147483647; host.big = -2^53; assert(host:Take(-2147483648) == -2147483648); "
                    "assert(Hostile.Twice(21) == 42); assert(RectOffset(-5).left == -5)"),
            "");
  EXPECT_EQ(mHostile->count, 2147483647);
  EXPECT_EQ(mHostile->big, -(1LL << 53));
  EXPECT_EQ(lua_gettop(mHost->state()->L()), 0);
  Step(2);
  EXPECT_TRUE(mHost->hasState());
}

// DestroyImmediate of the script host's own component or of an object
// above it, called from inside the state, waits for the frame's end; the
// call that asked goes on to its end first.
TEST_F(LuaClientTest, DestroyingTheHostFromItsScriptsWaitsForTheFrameEnd) {
  for (const std::string target : {"client", "client.gameObject", "root"}) {
    SCOPED_TRACE(target);
    ObjectRef<ScriptHost> host(mHost);
    ObjectRef<SceneObject> main(mMain);
    Boot("function main() Object.DestroyImmediate(" + target + ") after = 'ran' end");
    ASSERT_TRUE(host.get());
    EXPECT_EQ(Global("after"), "ran");
    EXPECT_TRUE(host->IsDestroyed());
    Step(1);
    EXPECT_FALSE(host.get());
    EXPECT_EQ(main.get() != nullptr, target == "client");
    Step(1);
    MakeHost();
  }
  // Outside a script call, at once.
  ObjectRef<ScriptHost> host(mHost);
  Boot("function main() end");
  DestroyImmediate(mHost);
  EXPECT_FALSE(host.get());
}

// A host call made deeper than the limit is refused: the innermost script
// gets "host call depth exceeded", the outer calls end normally.
TEST_F(LuaClientTest, NestedHostCallsStopAtTheDepthLimit) {
  Boot(R"(
    function deeper(n) reached = n; return host:Call(deeper, n + 1) + 1 end
    function main()
      viaCallbacks = host:Call(deeper, 1)
      local function nest(n) nested = n; coroutine.resume(coroutine.create(nest), n + 1) end
      nest(1)
      local function start(n) started = n; StartCoroutine(start, n + 1) end
      start(1)
      local wrapped = 0
      local function wrap(n) wrapped = n; coroutine.wrap(wrap)(n + 1) end
      ok, wrapError = pcall(wrap, 1)
    end)");
  // main is call 1; deeper(n) call n + 1, nest(n) and start(n) run in call n.
  EXPECT_EQ(Global("reached"), "199");
  EXPECT_EQ(Global("viaCallbacks"), "198");  // the refused call gave 0
  EXPECT_EQ(Global("nested"), "200");
  EXPECT_EQ(Global("started"), "200");
  EXPECT_EQ(Errors("host call depth exceeded"), 2) << mConsole->Dump();  // deeper's and start's, logged
  EXPECT_NE(Global("wrapError").find("host call depth exceeded"), std::string::npos);
  EXPECT_EQ(mHost->state()->core()->callDepth, 0);
  Step(2);
  EXPECT_TRUE(mHost->hasState());
}

// Functions handed to the host from coroutines, the engine's and the
// script's own, are the functions given, kept in the state's registry.
TEST_F(LuaClientTest, CallbacksFromCoroutinesAreTheFunctionsGiven) {
  Boot(R"(
    function main()
      StartCoroutine(function()
        WaitForSeconds(1)
        host:Listen(function() heard = (heard or 0) + 1 end)
        host.onCount = function(n) counted = n end
      end)
      co = coroutine.create(function() host:Listen(function() heardOwn = true end) end)
    end)");
  StepSeconds(1.1);
  lua_State* L = mHost->state()->L();
  EXPECT_EQ(lua_gettop(L), 0);
  mHostile->Fire();
  mHostile->Fire();
  ASSERT_TRUE(mHostile->onCount);
  mHostile->onCount(5);
  EXPECT_EQ(Global("heard"), "2");
  EXPECT_EQ(Global("counted"), "5");
  EXPECT_EQ(ErrorOf("assert(coroutine.resume(co))"), "");
  mHostile->Fire();
  EXPECT_EQ(Global("heardOwn"), "true");
  EXPECT_EQ(lua_gettop(L), 0);
  EXPECT_EQ(Errors(""), 0) << mConsole->Dump();
}

// A coroutine resumed by the script while it waits is no longer at that
// wait: the wait's end does not resume it from its next plain yield.
TEST_F(LuaClientTest, AWaitDoesNotResumeACoroutineResumedByHand) {
  Boot(R"(
    function main()
      steps = 'start'
      co = StartCoroutine(function()
        WaitForSeconds(1)
        steps = 'by hand'
        coroutine.yield()
        steps = 'done'
      end)
      coroutine.resume(co)
      wrapped = coroutine.wrap(function()
        Yield()
        wrappedSteps = 'by hand'
        coroutine.yield()
        wrappedSteps = 'done'
      end)
      wrapped()
      wrapped()
    end)");
  EXPECT_EQ(mHost->state()->waits().size(), 0u);
  StepSeconds(2);
  EXPECT_EQ(Global("steps"), "by hand");
  EXPECT_EQ(Global("wrappedSteps"), "by hand");
  EXPECT_EQ(ErrorOf("coroutine.resume(co); wrapped()"), "");
  EXPECT_EQ(Global("steps"), "done");
  EXPECT_EQ(Global("wrappedSteps"), "done");
  EXPECT_EQ(Errors(""), 0) << mConsole->Dump();
}

}  // namespace
}  // namespace skiff
