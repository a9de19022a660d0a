/*
 * Drives the script-facing listeners through injected taps and checks what reaches the Lua
 * callbacks. A typical test places an image, attaches a listener from a script, queues a tap,
 * steps the engine until the tap has been delivered and then reads Calls(), which also empties the
 * list for the next check. The lifetime tests compare Handles() with a count taken before the
 * script ran, so a callback or data value that is not released shows up as a difference. One test
 * covers EventListener, the listener for C++ callbacks.
 */
#include "shell/ui/LuaListener.h"

#include "shell/ui/EventListener.h"
#include "tests/shell/ui/ListenerFixture.h"

namespace skiff::shell {
namespace {

using test::ListenerTest;
using LuaListenerTest = ListenerTest;

// Get accepts the scene object, its transform or one of its components, and all of them must lead
// to the single listener on that object. Data is replaced according to whether a second argument
// was passed, not according to its value: Get(go) keeps 7, while an explicit nil clears what was
// stored.
TEST_F(LuaListenerTest, GetReusesTheListenerAndReplacesItsDataOnlyWhenGiven) {
  MakeImage("Button", {100, 100});
  ASSERT_TRUE(Run(R"(
    go = SceneObject.Find("Button")
    a = LuaListener.Get(go, 5)
    b = LuaListener.Get(go, 7)
    c = LuaListener.Get(go)             -- keeps 7
    d = LuaListener.Get(go.transform)
    e = LuaListener.Get(go:GetComponent(Image))
    a.onClick = function(obj, data, ev) note("click", obj.name, data, ev.position) end
  )"));
  EXPECT_EQ(Eval("a == b and b == c and c == d and d == e"), "true");
  EXPECT_EQ(Eval("#go:GetComponents(LuaListener)"), "1");
  In().Tap({100, 100});
  Step(2);
  EXPECT_EQ(Calls(), "click Button 7 (100, 100)");  // own object, data, then the event

  // Any value goes back unchanged: the very table, a host object, nothing.
  ASSERT_TRUE(Run(R"(
    item = {name = "sword"}
    got = {}
    LuaListener.Get(go.transform, item).onClick = function(obj, data) got[#got + 1] = data end
  )"));
  In().Tap({100, 100});
  Step(2);
  // Only the data changes here; the onClick set earlier stays in place and records the new value.
  ASSERT_TRUE(Run("LuaListener.Get(go, go)"));
  In().Tap({100, 100});
  Step(2);
  ASSERT_TRUE(Run("LuaListener.Get(go, nil)"));
  In().Tap({100, 100});
  Step(2);
  // Storing nil at got[3] adds no element, so the length stays 2. The chain of "and" yields its
  // last operand, so "2" appears only when the checks before it hold.
  EXPECT_EQ(Eval("rawequal(got[1], item) and got[2] == go and got[3] == nil and #got"), "2");
}

TEST_F(LuaListenerTest, OtherArgumentsToGetFailInTheBinding) {
  MakeImage("Button", {100, 100});
  ASSERT_TRUE(Run("go = SceneObject.Find('Button')"));
  struct Case {
    const char* call;
    const char* error;  // "" for a call that runs
  } cases[] = {
      {"LuaListener.Get(go, 1, 2)", "invalid arguments to method: LuaListener.Get"},
      {"LuaListener.Get(5)", "invalid arguments to method: LuaListener.Get"},
      {"LuaListener.Get()", "invalid arguments to method: LuaListener.Get"},
      {"PointerListener.Get('go', 1)", "invalid arguments to method: PointerListener.Get"},
      {"UIListener.Get({}, 1)", "invalid arguments to method: UIListener.Get"},
      {"DragListener.Get(go, 5)", "invalid arguments to method: DragListener.Get"},
      {"UIDelayCall.Get(go, 5)", "invalid arguments to method: UIDelayCall.Get"},
      {"DragListener.Get(go.transform)", ""},
      {"UIDelayCall.Get(go:GetComponent(Image))", ""},
      {"assert(LuaListener.Get(nil) == nil)", ""},  // nothing to attach to
  };
  // Each call runs as its own chunk, which is why go was made a global. An expected error is
  // matched as a part of the message, since Lua puts the chunk position in front of it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    const std::string error = ErrorOf(c.call);
    if (*c.error)
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    else
      EXPECT_EQ(error, "");
  }
  // The hidden classes are not there for the scripts.
  EXPECT_EQ(Eval("EventListener == nil and UIBaseBehaviour == nil and UIItemRenderer == nil"), "true");
}

TEST_F(LuaListenerTest, StartTapAndDestroyReachTheScriptsOnceAndGiveEveryHandleBack) {
  MakeImage("Button", {100, 100});
  MakeImage("Bare", {300, 100});
  MakeImage("Starter", {500, 100});
  // Taken after the images exist, so that the differences below come from the listeners alone.
  const size_t before = Handles();
  ASSERT_TRUE(Run(R"(
    local l = LuaListener.Get(SceneObject.Find("Button"), {name = "row"})
    l.onStart = noter("start")
    l.onDestroy = noter("destroy")
    l.onClick = function(obj, data) note("click", data) end
    LuaListener.Get(SceneObject.Find("Bare"), 3)               -- no handles at all
    LuaListener.Get(SceneObject.Find("Starter")).onStart = noter("only start")
  )"));
  // Button accounts for four, its three callbacks and its table; Bare for one, the number 3; and
  // Starter for one, its onStart. Starter's missing data takes none.
  EXPECT_EQ(Handles(), before + 6);  // five handles and the table
  Step();
  EXPECT_EQ(Calls(), "start {row} | only start nil");  // onStart gets the data alone
  Step();
  EXPECT_EQ(Calls(), "");  // once
  In().Tap({300, 100});    // no onClick: nothing
  // Queued three frames ahead so that it does not overlap the first tap; the four steps below
  // cover both.
  In().Tap({100, 100}, Time::frameCount() + 3);
  Step(4);
  EXPECT_EQ(Calls(), "click {row}");

  DestroyImmediate(SceneObject::Find("Starter"));
  EXPECT_EQ(Calls(), "");  // only onStart was set: released, nothing called
  EXPECT_EQ(Handles(), before + 5);
  // Unlike DestroyImmediate above, Destroy waits for the next Step, so onDestroy is noted only
  // after it.
  Destroy(SceneObject::Find("Button"));
  Step();
  EXPECT_EQ(Calls(), "destroy {row}");  // the data alone, once
  EXPECT_EQ(Handles(), before + 1);     // three handles and the data given back
  DestroyImmediate(SceneObject::Find("Bare"));
  EXPECT_EQ(Calls(), "");
  // The last handle was Bare's number, which shows that plain values are held and given back like
  // tables.
  EXPECT_EQ(Handles(), before);
}

TEST_F(LuaListenerTest, AssigningAHandleOrDataReleasesTheOneReplaced) {
  MakeImage("Button", {100, 100});
  const size_t before = Handles();
  ASSERT_TRUE(Run(R"(
    l = LuaListener.Get(SceneObject.Find("Button"), {name = "first"})
    l.onClick = noter("first")
  )"));
  EXPECT_EQ(Handles(), before + 2);
  // A replaced value that was not released would add up to 100 handles over this loop, so a leak
  // cannot hide in a small difference.
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(Run("l.onClick = noter('again'); l.data = {name = 'again'}"));
  EXPECT_EQ(Handles(), before + 2);
  // The listener itself also works as the target of Get. The global l still refers to it
  // afterwards, yet the count is back at the start, so that reference is not counted.
  ASSERT_TRUE(Run("l.onClick = nil; LuaListener.Get(l, nil)"));
  EXPECT_EQ(Handles(), before);
}

TEST_F(LuaListenerTest, AScriptMayReplaceOrDestroyTheListenerFromItsOwnCall) {
  MakeImage("Swap", {100, 100});
  MakeImage("Gone", {300, 100});
  ASSERT_TRUE(Run(R"(
    local swap = LuaListener.Get(SceneObject.Find("Swap"), 1)
    swap.onClick = function(obj, data)
      swap.onClick = nil
      swap.data = nil
      note("swap", data)
    end
    local gone = LuaListener.Get(SceneObject.Find("Gone"), 2)
    gone.onClick = function(obj, data) Object.DestroyImmediate(obj) note("gone", data) end
    gone.onDestroy = noter("destroyed")
  )"));
  // The taps are three frames apart and eight steps cover them all. The second finds no callback
  // on Swap, so "swap 1" appears once, and its data was still valid after the script had cleared
  // it. Gone is destroyed inside its own click, so onDestroy runs before the rest of that function
  // and "destroyed 2" comes ahead of "gone 2".
  In().Tap({100, 100});
  In().Tap({100, 100}, Time::frameCount() + 3);
  In().Tap({300, 100}, Time::frameCount() + 6);
  Step(8);
  EXPECT_EQ(Calls(), "swap 1 | destroyed 2 | gone 2");
  EXPECT_EQ(SceneObject::Find("Gone"), nullptr);
}

TEST_F(LuaListenerTest, ScriptsSimulateTapsWithTheirOwnEventRecords) {
  MakeImage("Button", {100, 100});
  ASSERT_TRUE(Run(R"(
    local l = LuaListener.Get(SceneObject.Find("Button"), "x")
    l.onClick = function(obj, data, ev) note(data, ev.position, ev.pressPosition) end
    local ev = PointerEventData()
    ev.position = Vector2(3, 4)
    ev.pressPosition = Vector2(1, 2)
    l:OnPointerClick(ev)
  )"));
  // No input was injected: the script called the handler itself, and the positions are those it
  // wrote into the record.
  EXPECT_EQ(Calls(), "x (3, 4) (1, 2)");
}

TEST_F(LuaListenerTest, TheHostListenerCallsItsCallbackWithItsObject) {
  Image* image = MakeImage("Button", {100, 100});
  std::vector<std::string> got;
  EventListener* l = EventListener::Get(image->gameObject());
  EXPECT_EQ(EventListener::Get(image->transform()), l);
  EXPECT_EQ(EventListener::Get(image), l);
  In().Tap({100, 100});
  Step(2);  // no callback: nothing
  l->onClick = [&](SceneObject* go) { got.push_back(go->name()); };
  In().Tap({100, 100});
  Step(2);
  // A single entry: the tap made before the callback was set is dropped, not kept for later.
  EXPECT_EQ(got, std::vector<std::string>{"Button"});
}

}  // namespace
}  // namespace skiff::shell
