/*
 * Checks that PointerListener passes press and release to its script callbacks as object, event,
 * data, where LuaListener puts the data before the event.
 */
#include "shell/ui/PointerListener.h"

#include "tests/shell/ui/ListenerFixture.h"

namespace skiff::shell {
namespace {

using PointerListenerTest = test::ListenerTest;

TEST_F(PointerListenerTest, PressAndReleaseReachTheScriptsWithTheEventBeforeTheData) {
  MakeImage("Pad", {100, 100});
  const size_t before = Handles();
  ASSERT_TRUE(Run(R"(
    local go = SceneObject.Find("Pad")
    local p = PointerListener.Get(go, {name = "pad"})
    assert(PointerListener.Get(go.transform) == p and PointerListener.Get(go, {name = "again"}) == p)
    p.PointerDown = function(obj, ev, data) note("down", obj.name, ev.position, data) end
    p.PointerUp = function(obj, ev, data) note("up", obj.name, ev.position, data) end
  )"));
  // The image covers 50 to 150 on both axes, so the press hits it and the release at (400, 400) is
  // well outside.
  In().Press({90, 100});
  In().Release({400, 400}, Time::frameCount() + 2);  // released elsewhere: still its pointer
  Step(3);
  EXPECT_EQ(Calls(), "down Pad (90, 100) {again} | up Pad (400, 400) {again}");
  // Two callbacks and one data table: the second Get replaced {pad} with {again} and released the
  // first.
  EXPECT_EQ(Handles(), before + 3);
  Destroy(SceneObject::Find("Pad"));
  Step();
  EXPECT_EQ(Handles(), before);  // both handles and the data
}

TEST_F(PointerListenerTest, NoHandleDropsTheEvent) {
  MakeImage("Pad", {100, 100});
  ASSERT_TRUE(Run("PointerListener.Get(SceneObject.Find('Pad'), 1).PointerUp = noter('up')"));
  In().Tap({100, 100});
  Step(2);
  // The tap also pressed the pad, but with no PointerDown set only the release is noted.
  EXPECT_EQ(Calls(), "up Pad (SceneObject)  (PointerEventData) 1");
  ASSERT_TRUE(Run(R"(
    local p = PointerListener.Get(SceneObject.Find('Pad'))
    p.PointerUp = nil
    local ev = PointerEventData()
    p:OnPointerDown(ev)
    p:OnPointerUp(ev)
  )"));
  EXPECT_EQ(Calls(), "");
}

}  // namespace
}  // namespace skiff::shell
