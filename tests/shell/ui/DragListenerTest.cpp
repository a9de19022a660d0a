#include "shell/ui/DragListener.h"

#include "engine/render/Camera.h"
#include "tests/shell/ui/ListenerFixture.h"

namespace skiff::shell {
namespace {

class DragListenerTest : public test::ListenerTest {
 protected:
  void SetUp() override {
    ListenerTest::SetUp();
    panel = MakeImage("PanelA", {200, 200});
    panel->rectTransform()->setSizeDelta({400, 400});
    knob = MakeImage("Knob", {200, 200}, panel->transform());
    other = MakeImage("PanelB", {600, 200});
    ASSERT_TRUE(Run(R"(
      drag = DragListener.Get(SceneObject.Find("Knob"))
      drag.onBeginDrag = function(obj, ev) note("begin", obj.name, ev.position) end
      drag.onDrag = function(obj, ev, p) note("drag", p) end
      drag.onEndDrag = function(obj, ev) note("end", ev.position) end
      drag.onDrop = function(obj, ev) note("drop", obj.name) end
    )"));
  }
  DragListener* Listener() const { return knob->gameObject()->GetComponent<DragListener>(); }

  Image* panel = nullptr;
  Image* knob = nullptr;
  Image* other = nullptr;
};

TEST_F(DragListenerTest, DragsReachTheScriptsWithThePointInTheParentsSpace) {
  In().Drag({{200, 200}, {230, 200}, {240, 230}});
  Step(4);
  EXPECT_EQ(Calls(), "begin Knob (230, 200) | drag (30, 0) | drag (40, 30) | drop Knob | end (240, 230)");
  EXPECT_EQ(Listener()->parent(), panel->rectTransform());
  EXPECT_EQ(Listener()->pos(), Vector2(40, 30));
}

TEST_F(DragListenerTest, TheParentIsKeptUntilItIsDestroyedAndWithoutOneTheLastPointStands) {
  In().Drag({{200, 200}, {230, 200}});
  Step(3);
  EXPECT_EQ(Calls(), "begin Knob (230, 200) | drag (30, 0) | drop Knob | end (230, 200)");
  // Moved under another panel: the points stay in the first one's space.
  knob->transform()->SetParent(other->transform());
  In().Drag({{200, 200}, {220, 210}});
  Step(3);
  EXPECT_EQ(Calls(), "begin Knob (220, 210) | drag (20, 10) | drop Knob | end (220, 210)");
  // Once the kept parent is gone the current one is looked up.
  DestroyImmediate(panel->gameObject());
  EXPECT_EQ(Listener()->parent(), nullptr);
  In().Drag({{200, 200}, {220, 210}});
  Step(3);
  EXPECT_EQ(Calls(), "begin Knob (220, 210) | drag (-380, 10) | drop Knob | end (220, 210)");
  EXPECT_EQ(Listener()->parent(), other->rectTransform());

  // Under a plain transform, and after it at the root: no rect parent, so
  // the last point is reported again.
  SceneObject* holder = SceneObject::Create("Holder", canvas->transform(), false);
  knob->transform()->SetParent(holder->transform());
  DestroyImmediate(other->gameObject());
  ASSERT_TRUE(Run(R"(
    local ev = PointerEventData()
    ev.position = Vector2(900, 900)
    drag:OnDrag(ev)
    SceneObject.Find("Knob").transform:SetParent(nil)
    drag:OnDrag(ev)
  )"));
  EXPECT_EQ(Calls(), "drag (-380, 10) | drag (-380, 10)");
}

TEST_F(DragListenerTest, ScriptCallsReportWithoutADragAndOnlyASetOnDragLooksTheParentUp) {
  ASSERT_TRUE(Run(R"(
    local ev = PointerEventData()
    ev.position = Vector2(250, 260)
    drag.onDrag = nil
    drag:OnBeginDrag(ev)
    drag:OnDrag(ev)
    drag:OnDrop(ev)
    drag:OnEndDrag(ev)
  )"));
  EXPECT_EQ(Calls(), "begin Knob (250, 260) | drop Knob | end (250, 260)");
  EXPECT_EQ(Listener()->parent(), nullptr);
  const size_t before = Handles();
  DestroyImmediate(knob->gameObject());
  EXPECT_EQ(Handles(), before - 3);  // the three handles still set
}

TEST_F(DragListenerTest, APointThatMissesTheParentsPlaneLeavesTheLastPoint) {
  SceneObject* camObject = SceneObject::Create("Camera", nullptr, true);
  camObject->transform()->setPosition({0, 0, -10});
  auto* cam = camObject->AddComponent<Camera>();  // orthographic, looking along +z
  PointerEventData ev;
  ev.enterEventCamera = cam;
  panel->transform()->setPosition({0, 0, 0});
  ev.position = {400, 700};
  Listener()->OnDrag(ev);
  const Vector2 seen = Listener()->pos();
  EXPECT_NE(seen, Vector2(0, 0));
  // The camera moved past the plane: its rays run away from it.
  camObject->transform()->setPosition({0, 0, 10});
  ev.position = {100, 100};
  Listener()->OnDrag(ev);
  EXPECT_EQ(Listener()->pos(), seen);
  EXPECT_EQ(Eval("#calls == 2 and calls[1] == calls[2]"), "true");  // the script got the same point twice
}

}  // namespace
}  // namespace skiff::shell
