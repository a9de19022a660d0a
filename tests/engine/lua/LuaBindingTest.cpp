/*
 * Drives the Lua binding through small chunks of script and checks both sides: the text or error
 * the script gets and the state the host is left with. SetUp adds a Probe to the owner object and
 * publishes it as the global probe, so a test begins with a live object to read, write and call.
 * Eval turns a script value into text and ErrorOf returns the message raised, which lets many
 * tests be plain tables of script and expected text. Tests about time move the engine with Step or
 * StepSeconds. Some close the state early by resetting mLua; after that Run, Eval and ErrorOf must
 * not be used, as they go through it.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/lua/LuaFunction.h"
#include "engine/lua/LuaWaits.h"
#include "tests/engine/lua/LuaFixture.h"

namespace skiff {

// A component with one member of each kind the scripts see.
class Probe : public Behaviour {
  SKIFF_OBJECT(Probe)
 public:
  float speed = 1.5f;
  std::string label = "probe";
  Vector3 offset{1, 2, 3};
  ObjectRef<Probe> buddy;
  LuaFunction onHit;                 // owned: disposed when the probe goes
  std::function<void(int)> onCount;  // a typed callback
  std::function<bool(int)> accept;   // a typed predicate
  int calls = 0;
  // Shared by the whole process: the 9 that a test assigns from a script stays for the tests after
  // it, so none may count on finding 7.
  static inline int counter = 7;

  // The zero factor counts the call without touching the sum: Add(2, 3) gives 5 whatever calls
  // holds.
  int Add(int a, int b) { return a + b + 0 * ++calls; }
  std::string Add(const std::string& a, const std::string& b) { return a + b; }
  double Scale(double k) { return speed * k; }
  // Each Kind returns the name of its own parameter type, so the result alone tells which overload
  // the binding chose.
  std::string Kind(int) { return "int"; }
  std::string Kind(float) { return "float"; }
  std::string Kind(const std::string&) { return "string"; }
  // The pointer is not dereferenced, so null is a valid argument and Kind(nil) can answer "probe".
  std::string Kind(Probe*) { return "probe"; }
  std::string Kind(Vector3) { return "vector"; }
  float doubled() const { return speed * 2; }
  static int Twice(int v) { return v * 2; }
  // Gives the script function's reference back with the component; the handle test counts on this
  // to see liveHandles return to its base.
  void OnDestroy() override { onHit.Dispose(); }
};

SKIFF_DEFINE_TYPE(Probe, Behaviour::StaticType()) {
  t.field("speed", &Probe::speed, "how fast");
  t.field("label", &Probe::label, "its name tag");
  t.field("offset", &Probe::offset, "where it sits");
  t.field("buddy", &Probe::buddy, "another probe");
  t.field("onHit", &Probe::onHit, "called on a hit");
  t.field("onCount", &Probe::onCount, "told a count");
  t.field("accept", &Probe::accept, "decides on a number");
  t.readOnly("doubled", &Probe::doubled, "twice the speed");
  // The cast picks one overload, since the bare member name would be ambiguous. Registering the
  // same name again adds a candidate: scripts can reach both the int and the string Add.
  t.method("Add", static_cast<int (Probe::*)(int, int)>(&Probe::Add), "sum");
  t.method("Add", static_cast<std::string (Probe::*)(const std::string&, const std::string&)>(&Probe::Add));
  t.method("Scale", &Probe::Scale, "speed times k");
  t.method("Kind", static_cast<std::string (Probe::*)(int)>(&Probe::Kind), "which overload");
  t.method("Kind", static_cast<std::string (Probe::*)(float)>(&Probe::Kind));
  t.method("Kind", static_cast<std::string (Probe::*)(const std::string&)>(&Probe::Kind));
  t.method("Kind", static_cast<std::string (Probe::*)(Probe*)>(&Probe::Kind));
  t.method("Kind", static_cast<std::string (Probe::*)(Vector3)>(&Probe::Kind));
  t.staticMethod("Twice", &Probe::Twice, "v times 2");
  t.staticField("counter", &Probe::counter, "shared count");
  t.constant("LIMIT", 10, "the most");
}

namespace {

// An enumeration of a class: scripts reach it as Probe.Mode.
enum class ProbeMode { Slow = 1, Fast = 2 };
// The static local makes the declaration run once, on the first call; later calls return the same
// pointer.
const TypeInfo* ProbeModeType() {
  static const TypeInfo* type =
      DeclareEnum<ProbeMode>("Probe.Mode", {{"Slow", ProbeMode::Slow}, {"Fast", ProbeMode::Fast}});
  return type;
}

class LuaBindingTest : public test::LuaTest {
 protected:
  // Members are built before SetUp runs, so both types are handed over before the base SetUp
  // creates and binds the Lua state.
  test::TestTypes mTypes{Probe::StaticType(), ProbeModeType()};
  void SetUp() override {
    // Must come first: it creates mOwner and mLua, which the lines below use.
    test::LuaTest::SetUp();
    mProbe = mOwner->AddComponent<Probe>();
    lua_State* L = mLua->L();
    LuaPush(L, mProbe);
    lua_setglobal(L, "probe");
  }
  // Borrowed, not owned. Tests that destroy the probe or its object leave this pointer alone after
  // the next Step.
  Probe* mProbe = nullptr;
};

TEST_F(LuaBindingTest, OverloadsAreToldApartByCountAndTypes) {
  mOwner->AddComponent<Probe>();
  // Numbers are told apart by value: 2 is whole and picks int, 2.5 picks float. Nil fits only the
  // pointer overload, and Scale(2) is 1.5 * 2, printed as "3".
  const std::pair<const char*, const char*> cases[] = {
      {"probe:Add(2, 3)", "5"},      {"probe:Add('a', 'b')", "ab"},
      {"probe:Kind(2)", "int"},      {"probe:Kind(2.5)", "float"},
      {"probe:Kind('x')", "string"}, {"probe:Kind(probe)", "probe"},
      {"probe:Kind(nil)", "probe"},  {"probe:Kind(Vector3(1, 2, 3))", "vector"},
      {"Probe.Twice(21)", "42"},     {"probe:Scale(2)", "3"},
  };
  for (const auto& [expr, expected] : cases) EXPECT_EQ(Eval(expr), expected) << expr;
  // One call for each way to miss: too few or too many arguments, mixed types, a type no overload
  // takes, a fraction for an int, and a dot instead of a colon, which passes 2 as the object.
  const char* wrong[] = {"probe:Add(1)",    "probe:Add(1, 'b')", "probe:Kind(true)", "probe:Kind(1, 2)",
                         "probe.Add(2, 3)", "Probe.Twice(2.5)",  "probe:Kind({})"};
  // The expected text stops at the class name so that it fits Add, Kind and Twice alike.
  for (const char* call : wrong)
    EXPECT_NE(ErrorOf(std::string("return ") + call).find("invalid arguments to method: Probe."), std::string::npos)
        << call;
}

TEST_F(LuaBindingTest, FieldsPropertiesStaticsAndConstants) {
  EXPECT_EQ(Eval("probe.speed"), "1.5");
  ASSERT_TRUE(Run("probe.speed = 4; probe.label = 'renamed'"));
  EXPECT_EQ(mProbe->speed, 4);
  EXPECT_EQ(mProbe->label, "renamed");
  // Computed on each read from the speed just assigned: 4 * 2.
  EXPECT_EQ(Eval("probe.doubled"), "8");
  EXPECT_EQ(Eval("probe.enabled"), "true") << "base-class members";
  ASSERT_TRUE(Run("Probe.counter = 9"));
  EXPECT_EQ(Probe::counter, 9);
  EXPECT_EQ(Eval("Probe.LIMIT"), "10");
  EXPECT_EQ(Eval("Probe.Mode.Fast + Probe.Mode.Slow"), "3") << "an enumeration named Class.Name";
  // The raw lookup passes by any metatable on the globals, so it shows that no global has the
  // dotted name as its key.
  EXPECT_EQ(Eval("rawget(_G, 'Probe.Mode')"), "nil");
  // The misspelt speeed is deliberate: assigning to an unknown member has to raise instead of
  // quietly creating it.
  const std::pair<const char*, const char*> errors[] = {
      {"probe.doubled = 3", "Probe.doubled: read-only"},
      {"Probe.LIMIT = 3", "Probe.LIMIT: read-only"},
      {"probe.speed = 'fast'", "invalid value for Probe.speed: number expected, got string"},
      {"probe.speeed = 1", "Probe.speeed: no such field or property to set"},
      {"return probe.nothing", "Probe.nothing: no such member"},
  };
  for (const auto& [code, expected] : errors) EXPECT_NE(ErrorOf(code).find(expected), std::string::npos) << code;
  EXPECT_EQ(mProbe->speed, 4) << "a rejected value changes nothing";
}

TEST_F(LuaBindingTest, DestroyedObjectsEqualNullAndRaiseOnEveryAccess) {
  // Keeps both the object and an already fetched method, so the errors below cover a lookup on the
  // dead object as well as a call that needs no lookup.
  ASSERT_TRUE(Run("held = probe; method = probe.Add"));
  Destroy(mProbe);
  Step(1);
  // Compared with the global null, not nil: Lua treats values of different types as unequal
  // without asking a metamethod, so held == nil would be false. IsNull answers true for both.
  EXPECT_EQ(Eval("held == null"), "true");
  EXPECT_EQ(Eval("IsNull(held)"), "true");
  EXPECT_EQ(Eval("IsNull(nil)"), "true");
  EXPECT_EQ(Eval("tostring(held)"), "null");
  const std::pair<const char*, const char*> errors[] = {
      {"return held.speed", "Probe.speed: the Probe was destroyed"},
      {"held.speed = 2", "Probe.speed: the Probe was destroyed"},
      {"return held:Add(1, 2)", "Probe.Add: the Probe was destroyed"},
      {"return method(held, 1, 2)", "Probe.Add: the Probe was destroyed"},
      {"return null.name", "the Object was destroyed"},
  };
  for (const auto& [code, expected] : errors) EXPECT_NE(ErrorOf(code).find(expected), std::string::npos) << code;
  // Handed back to the host, a destroyed object is null.
  Probe* other = mOwner->AddComponent<Probe>();
  LuaPush(mLua->L(), other);
  lua_setglobal(mLua->L(), "other");
  // The script value keeps its class after the object is gone, so the Probe overload is still the
  // one chosen.
  EXPECT_EQ(Eval("other:Kind(held)"), "probe");
  ASSERT_TRUE(Run("other.buddy = held"));
  EXPECT_FALSE(other->buddy);
}

TEST_F(LuaBindingTest, ObjectsKeepOneIdentity) {
  Probe* other = mOwner->AddComponent<Probe>();
  mProbe->buddy = ObjectRef<Probe>(other);
  other->buddy = ObjectRef<Probe>(mProbe);
  // The path runs from probe to other and back. Here rawequal skips any __eq, so it holds only if
  // both trips give the very same Lua value.
  EXPECT_EQ(Eval("rawequal(probe.buddy.buddy, probe)"), "true");
  // Table keys are matched by raw equality too; a fresh wrapper for the same object would find
  // nothing here.
  EXPECT_EQ(Eval("({[probe] = 'key'})[probe.buddy.buddy]"), "key");
  EXPECT_EQ(Eval("probe == probe.buddy"), "false");
}

TEST_F(LuaBindingTest, ValueTypesCalculateAndCrossAsCopies) {
  // Components print as floats, so negating the zeros of Vector3.up gives -0. Dot is 4 + 10 + 18 =
  // 32, and the magnitude is the root of 9 + 16. Color called with three numbers has an alpha of
  // 1.
  const std::pair<const char*, const char*> cases[] = {
      {"Vector3(1, 2, 3) + Vector3.one", "(2, 3, 4)"},
      {"Vector3(1, 2, 3) * 2", "(2, 4, 6)"},
      {"2 * Vector2(1, 2)", "(2, 4)"},
      {"-Vector3.up", "(-0, -1, -0)"},
      {"Vector3.Dot(Vector3(1, 2, 3), Vector3(4, 5, 6))", "32"},
      {"Vector3.Cross(Vector3.right, Vector3.up)", "(0, 0, 1)"},
      {"Vector3(3, 4, 0).magnitude", "5"},
      {"Vector3(1, 2, 3) == Vector3.New(1, 2, 3)", "true"},
      {"Color(1, 0, 0).a", "1"},
      {"Quaternion.identity * Vector3(1, 2, 3)", "(1, 2, 3)"},
      {"RectOffset(1, 2, 3, 4).top", "3"},
      {"Rect(0, 0, 4, 2).width", "4"},
  };
  for (const auto& [expr, expected] : cases) EXPECT_EQ(Eval(expr), expected) << expr;
  // Reading a value field gives a copy; only assigning changes the host.
  ASSERT_TRUE(Run("local o = probe.offset; o.x = 10"));
  EXPECT_EQ(mProbe->offset.x, 1);
  ASSERT_TRUE(Run("local o = probe.offset; o.x = 10; probe.offset = o"));
  EXPECT_EQ(mProbe->offset.x, 10);
  EXPECT_NE(ErrorOf("local v = Vector3(1, 2, 3); v.w = 1").find("Vector3.w: no such field to set"), std::string::npos);
  EXPECT_NE(ErrorOf("return Vector3(1, 2, 3) + 1").find("both operands must be Vector3"), std::string::npos);
}

TEST_F(LuaBindingTest, HandlesAreCountedAndGivenBackOnce) {
  ASSERT_TRUE(Run("function hit(n) print('hit ' .. n) end; hits = {count = function() return 3 end}"));
  // Taken after the setup chunk, so handles already alive do not matter; the checks below are
  // relative to it.
  const size_t base = mLua->liveHandles();
  LuaFunction hit = mLua->GetFunction("hit");
  LuaFunction copy = hit;
  EXPECT_EQ(mLua->liveHandles(), base + 1) << "copies share one reference";
  EXPECT_TRUE(copy.Call(7));
  EXPECT_TRUE(mConsole->Contains("hit 7"));
  // The name is followed through the table hits. This temporary handle is not disposed by hand,
  // yet the count must be back at base below, so its end has to give the reference back.
  EXPECT_EQ(mLua->GetFunction("hits.count").Invoke<int>(), 3);
  hit.Dispose();
  // A second Dispose must change nothing: releasing one registry slot twice could free a slot that
  // has since gone to another value.
  hit.Dispose();
  EXPECT_FALSE(copy) << "disposing one disposes the reference";
  EXPECT_EQ(mLua->liveHandles(), base);

  // A handle stored into a component by a script goes with the component.
  ASSERT_TRUE(Run("probe.onHit = hit"));
  EXPECT_EQ(mLua->liveHandles(), base + 1);
  // Read before the destruction so that the check below can tell one disposal from two.
  const size_t disposed = mLua->disposedHandles();
  // Destroys the whole owner object, not just the probe; the component's OnDestroy then disposes
  // onHit.
  Destroy(mProbe->gameObject());
  Step(1);
  EXPECT_EQ(mLua->liveHandles(), base);
  EXPECT_EQ(mLua->disposedHandles(), disposed + 1);

  // Handles kept past the state are inert.
  LuaFunction late = mLua->GetFunction("hit");
  // Closes the state while a handle is still out. TearDown resets the same pointer again, which
  // does nothing once it is empty.
  mLua.reset();
  EXPECT_FALSE(late.Call(1));
  late.Dispose();
}

TEST_F(LuaBindingTest, TypedCallbacksCallIntoTheScripts) {
  ASSERT_TRUE(Run("probe.onCount = function(n) print('count ' .. n) end; probe.accept = function(n) return n > 2 end"));
  // Both members are std::function, so this checks that the assigned script functions arrived as
  // non-empty callbacks before they are called.
  ASSERT_TRUE(mProbe->onCount && mProbe->accept);
  mProbe->onCount(5);
  EXPECT_TRUE(mConsole->Contains("count 5"));
  EXPECT_TRUE(mProbe->accept(3));
  EXPECT_FALSE(mProbe->accept(1));
  // Assigning nil empties the callback, so host code can test it before calling.
  ASSERT_TRUE(Run("probe.onCount = nil"));
  EXPECT_FALSE(mProbe->onCount);
}

TEST_F(LuaBindingTest, ScriptErrorsInHostCallsAreLoggedAndEndOnlyThatCall) {
  ASSERT_TRUE(Run("function boom() local t = nil; return t.x end; function fine() return 'fine' end"));
  EXPECT_FALSE(mLua->GetFunction("boom").Call());
  // The level, the message and the traceback must be found in one log line; three separate lines
  // would not count.
  bool traced = false;
  for (const auto& l : mConsole->lines())
    traced |= l.level == LogLevel::Error && l.text.find("attempt to index") != std::string::npos &&
              l.text.find("stack traceback") != std::string::npos;
  EXPECT_TRUE(traced) << mConsole->Dump();
  EXPECT_EQ(mLua->GetFunction("fine").Invoke<std::string>(), "fine");
  EXPECT_EQ(lua_gettop(mLua->L()), 0) << "every call leaves the stack as it found it";
}

TEST_F(LuaBindingTest, RequireReadsModulesThroughTheLoader) {
  // The dots in a module name become slashes and .lua is added: game.hero is read from
  // game/hero.lua.
  mLoader->files["game/hero.lua"] = "return {name = 'Oar'}";
  // Cut short on purpose, so that loading it is a syntax error and the message has to name the
  // file.
  mLoader->files["broken.lua"] = "return {";
  EXPECT_EQ(Eval("require('game.hero').name"), "Oar");
  // Plain tables are equal only when they are the same table, so the second require must return
  // the first result and not run the module again.
  EXPECT_EQ(Eval("require('game.hero') == require('game.hero')"), "true");
  EXPECT_NE(ErrorOf("require 'game.none'").find("no script 'game/none.lua' in the script bundles"), std::string::npos);
  EXPECT_NE(ErrorOf("require 'broken'").find("broken.lua"), std::string::npos);
}

TEST_F(LuaBindingTest, CoroutineWaitsResumeOnTheEngineTasks) {
  ASSERT_TRUE(Run(R"(
    steps = {}
    co = StartCoroutine(function(tag)
      steps[#steps + 1] = tag
      Yield()
      steps[#steps + 1] = 'next frame'
      WaitForSeconds(1)
      steps[#steps + 1] = 'a second later'
      WaitForSeconds(5)
      steps[#steps + 1] = 'never'
    end, 'started'))"));
  // StartCoroutine runs the function at once up to its first wait and passes the extra argument on
  // as tag, so one step is recorded before any frame.
  EXPECT_EQ(Eval("table.concat(steps, ',')"), "started");
  Step(1);
  EXPECT_EQ(Eval("table.concat(steps, ',')"), "started,next frame");
  // Slightly more than the one second waited for, so the wait is surely over when the steps are
  // read.
  StepSeconds(1.1f);
  EXPECT_EQ(Eval("table.concat(steps, ',')"), "started,next frame,a second later");
  ASSERT_TRUE(Run("StopCoroutine(co)"));
  // Goes past the five-second wait that was pending when the coroutine was stopped; the step count
  // must stay at 3.
  StepSeconds(6);
  EXPECT_EQ(Eval("#steps"), "3");
  // The main chunk is not a coroutine and cannot yield, so the wait raises an error.
  EXPECT_NE(ErrorOf("WaitForSeconds(1)").find("inside a coroutine"), std::string::npos);
  // A failing coroutine is reported with its traceback; the frame goes on.
  ASSERT_TRUE(Run("StartCoroutine(function() Yield(); error('inside') end)"));
  Step(1);
  EXPECT_NE(mConsole->Dump().find("inside"), std::string::npos);
}

// A script may resume a waiting coroutine itself; the wait it left must
// neither cut its next wait short nor resume it once it has ended.
TEST_F(LuaBindingTest, AWaitLeftByTheScriptNeverResumesItsCoroutine) {
  ASSERT_TRUE(Run(R"(
    steps = {}
    co = StartCoroutine(function()
      WaitForSeconds(1)
      steps[#steps + 1] = 'woke'
      WaitForSeconds(10)
      steps[#steps + 1] = 'late'
    end)
    coroutine.resume(co)
    ended = StartCoroutine(function() WaitForSeconds(1) end)
    coroutine.resume(ended))"));
  // The resume by hand ended the one-second wait early, so the first step is there before any time
  // has passed and the ten-second wait has begun.
  EXPECT_EQ(Eval("table.concat(steps, ',')"), "woke");
  // Two seconds cover the end of the abandoned first wait but not of the second.
  StepSeconds(2);
  EXPECT_EQ(Eval("table.concat(steps, ',')"), "woke") << "the first wait's end is not the second's";
  // Makes 11 seconds in all, past the ten of the second wait.
  StepSeconds(9);
  EXPECT_EQ(Eval("table.concat(steps, ',')"), "woke,late");
  // Resuming the coroutine that had already ended would be an error, so a log without errors shows
  // that its old wait did not fire.
  for (const test::LogLine& line : mConsole->lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
  EXPECT_EQ(mLua->waits().size(), 0u);
}

// Loaders and waits are each state's own: a second state neither takes the
// first one's scripts nor ends its waits when it closes.
TEST_F(LuaBindingTest, EachStateHasItsOwnLoaderAndWaits) {
  // Both loaders hold the same file name with different text, so the value of who tells which
  // loader was read.
  mLoader->files["who.lua"] = "who = 'first'";
  auto other = std::make_unique<LuaState>();
  auto otherLoader = std::make_unique<test::MemoryLoader>();
  otherLoader->files["who.lua"] = "who = 'second'";
  other->SetLoader(std::move(otherLoader));
  // Both states are bound to the same owner object, so only the state itself keeps their waits
  // apart.
  other->Bind(mOwner);
  ASSERT_TRUE(mLua->DoFile("who.lua"));
  EXPECT_EQ(Eval("who"), "first");
  ASSERT_TRUE(other->DoString("StartCoroutine(function() WaitForSeconds(1); never = true end)"));
  ASSERT_TRUE(Run("StartCoroutine(function() WaitForSeconds(1); woke = true end)"));
  EXPECT_EQ(mLua->waits().size(), 1u);
  EXPECT_EQ(other->waits().size(), 1u);
  // Closes the second state with its wait still pending; the first state's wait must survive and
  // set woke.
  other.reset();
  StepSeconds(1.5);
  EXPECT_EQ(Eval("woke"), "true");
  EXPECT_EQ(mLua->waits().size(), 0u);
  EXPECT_FALSE(LuaState().DoFile("who.lua")) << "a state without a loader has no scripts";
}

// A finalizer that runs while the state closes may touch the waits; it gets
// a script error, never a host crash.
TEST_F(LuaBindingTest, WaitsTouchedWhileTheStateClosesFailAsScriptErrors) {
  // Uses newproxy because Lua 5.1 honours __gc on userdata but not on tables. The proxy stays in a
  // global, so its finalizer runs only when the state closes, and there both stops a wait and
  // tries to start one.
  ASSERT_TRUE(Run(R"(
    co = StartCoroutine(function() WaitForSeconds(5) end)
    keep = newproxy(true)
    getmetatable(keep).__gc = function()
      StopCoroutine(co)
      coroutine.wrap(function() WaitForSeconds(1) end)()
    end)"));
  EXPECT_EQ(mLua->waits().size(), 1u);
  mLua.reset();
  // Longer than either wait in the script, so a leftover task would have come due in this time.
  StepSeconds(6);
  EXPECT_EQ(RunningTaskCount(), 0u);
}

}  // namespace
}  // namespace skiff
