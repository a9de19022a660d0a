/*
 * Checks how injected pointer input finds its target and which handler calls follow, in which
 * order. Input is queued on the input system, Run steps some frames, and the lines that the
 * recording components wrote meanwhile are mostly compared as a whole, so a missing, extra or
 * misplaced call fails the test. What the pointer is over carries on from one step to the next,
 * which is why many expected logs begin with an exit from the previous target. Other tests cover
 * handlers that throw or destroy their own object.
 */
#include "engine/ui/EventSystem.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "tests/support/EngineFixture.h"

namespace skiff {

// Writes every pointer call it gets into the shared log, as
// "<object> <call>" with the delta for drags.
class Recorder : public Behaviour,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler,
                 public IDropHandler {
  SKIFF_OBJECT(Recorder)
 public:
  // Shared by all recorders, so calls on different objects end up in one sequence. Note uses it
  // without a null check: the fixture has to set it before any pointer call arrives.
  static std::vector<std::string>* log;
  bool drags = true;  // false: takes no drag calls (as a plain button)

  void Note(const std::string& what) { log->push_back(gameObject()->name() + " " + what); }
  // Cuts the coordinates to whole numbers, which keeps the expected strings short and exact.
  static std::string Xy(Vector2 v) {
    return "(" + std::to_string(static_cast<int>(v.x)) + "," + std::to_string(static_cast<int>(v.y)) + ")";
  }
  void OnPointerEnter(PointerEventData&) override { Note("enter"); }
  void OnPointerExit(PointerEventData&) override { Note("exit"); }
  void OnPointerDown(PointerEventData&) override { Note("down"); }
  void OnPointerUp(PointerEventData&) override { Note("up"); }
  void OnPointerClick(PointerEventData&) override { Note("tap"); }
  void OnBeginDrag(PointerEventData& d) override { Note("begin " + Xy(d.delta)); }
  void OnDrag(PointerEventData& d) override {
    // Thrown before Note, so a refused drag leaves an exception in the console but no line in the
    // log.
    if (!drags) throw std::runtime_error("not a drag handler");
    Note("drag " + Xy(d.delta));
  }
  void OnEndDrag(PointerEventData& d) override { Note("end " + Xy(d.position) + " from " + Xy(d.pressPosition)); }
  // The dragged object is still set during the drop call; the drag test shows that it is cleared
  // afterwards.
  void OnDrop(PointerEventData& d) override { Note("drop " + d.pointerDrag.get()->name()); }
};
std::vector<std::string>* Recorder::log = nullptr;
SKIFF_DEFINE_TYPE(Recorder, Behaviour::StaticType()) {}

// Destroys its own object at once from the pointer call named `when`, as a
// script's handler may.
class SelfDestroyer : public Behaviour,
                      public IPointerEnterHandler,
                      public IPointerDownHandler,
                      public IPointerUpHandler,
                      public IPointerClickHandler,
                      public IBeginDragHandler,
                      public IDragHandler,
                      public IEndDragHandler {
  SKIFF_OBJECT(SelfDestroyer)
 public:
  std::string when;
  void Maybe(const char* call) {
    // The component is destroyed together with its object while this call is still running, so
    // nothing here may touch a member afterwards.
    if (when == call) DestroyImmediate(gameObject());
  }
  void OnPointerEnter(PointerEventData&) override { Maybe("enter"); }
  void OnPointerDown(PointerEventData&) override { Maybe("down"); }
  void OnPointerUp(PointerEventData&) override { Maybe("up"); }
  void OnPointerClick(PointerEventData&) override { Maybe("tap"); }
  void OnBeginDrag(PointerEventData&) override { Maybe("begin"); }
  void OnDrag(PointerEventData&) override { Maybe("drag"); }
  void OnEndDrag(PointerEventData&) override { Maybe("end"); }
};
SKIFF_DEFINE_TYPE(SelfDestroyer, Behaviour::StaticType()) {}

namespace {

using Log = std::vector<std::string>;

class EventSystemTest : public test::EngineTest {
 protected:
  test::TestTypes mTypes{Recorder::StaticType(), SelfDestroyer::StaticType()};
  void SetUp() override {
    EngineTest::SetUp();
    Recorder::log = &mLog;
    root = SceneObject::Create("Canvas", nullptr, true);
    root->AddComponent<Canvas>();
    root->AddComponent<GraphicRaycaster>();
  }
  void TearDown() override {
    // The engine is torn down first, while the log the recorders point to is still there; only
    // then is the pointer cleared, as the log itself goes with the fixture.
    EngineTest::TearDown();
    Recorder::log = nullptr;
  }
  // A 100x100 image centred at `centre` (screen pixels: the canvas is the screen).
  Image* MakeImage(const std::string& name, Vector2 centre, Transform* parent = nullptr) {
    SceneObject* o = SceneObject::Create(name, parent ? parent : root->transform(), true);
    RectTransform* rt = o->rectTransform();
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({0, 0});
    rt->setSizeDelta({100, 100});
    rt->setPosition({centre.x, centre.y, 0});
    return o->AddComponent<Image>();
  }
  InputSystem& In() { return Engine::Instance()->System<InputSystem>(); }
  // Empties the log before stepping, so the result holds only the calls made during these frames.
  // It is returned as a copy, and later runs do not change it.
  Log Run(int frames) {
    mLog.clear();
    Step(frames);
    return mLog;
  }

  SceneObject* root = nullptr;
  Log mLog;
};

TEST_F(EventSystemTest, TheTopmostTargetTakesTheTapAndABlockingGroupStopsIt) {
  MakeImage("Back", {200, 200})->gameObject()->AddComponent<Recorder>();
  MakeImage("Front", {240, 200})->gameObject()->AddComponent<Recorder>();
  // A label without handlers passes the tap to its parent's handler.
  Image* child = MakeImage("Label", {600, 600}, MakeImage("Button", {600, 600})->transform());
  child->transform()->parent()->gameObject()->AddComponent<Recorder>();

  // Back spans 150 to 250 across and Front 190 to 290, so both lie under x 220. Front was created
  // later and is on top.
  In().Tap({220, 200});  // where Back and Front overlap
  EXPECT_EQ(Run(2), (Log{"Front enter", "Front down", "Front up", "Front tap"}));
  In().Tap({160, 200});  // Back alone
  EXPECT_EQ(Run(2), (Log{"Front exit", "Back enter", "Back down", "Back up", "Back tap"}));
  In().Tap({600, 600});
  EXPECT_EQ(Run(2), (Log{"Back exit", "Button enter", "Button down", "Button up", "Button tap"}));

  // A full-screen panel in a group that blocks raycasts covers Front.
  SceneObject* group = SceneObject::Create("Group", root->transform(), true);
  auto* g = group->AddComponent<CanvasGroup>();
  Image* panel = MakeImage("Panel", {240, 200}, group->transform());
  panel->rectTransform()->setSizeDelta({2000, 2000});
  In().Tap({250, 200});
  EXPECT_EQ(Run(2), (Log{"Button exit"}));  // the panel took it; nobody handles it
  // The panel still covers the spot, but rays now pass through its group and reach Front beneath
  // it.
  g->blocksRaycasts = false;
  In().Tap({250, 200});
  EXPECT_EQ(Run(2), (Log{"Front enter", "Front down", "Front up", "Front tap"}));
  // A release elsewhere is no tap; Front takes drags, so it was dragged there.
  In().Press({250, 200});
  // The release comes in a later frame at a distant point, so the whole way arrives as one delta:
  // 600 - 250 = 350 and 600 - 200 = 400. Begin and drag are both called in that one step.
  In().Release({600, 600}, Time::frameCount() + 2);
  EXPECT_EQ(Run(2), (Log{"Front down", "Front exit", "Button enter", "Front begin (350,400)", "Front drag (350,400)",
                         "Front up", "Button drop Front", "Front end (600,600) from (250,200)"}));
}

TEST_F(EventSystemTest, ADragBeginsPastTheThresholdAndDropsOnTheTargetUnderTheRelease) {
  MakeImage("Source", {100, 100})->gameObject()->AddComponent<Recorder>();
  MakeImage("Target", {400, 100})->gameObject()->AddComponent<Recorder>();
  // The delta is counted from the last position, not from the press: the drag begins at 120 with
  // 120 - 104 = 16, although it was the 20 pixels since the press that passed the threshold.
  In().Drag({{100, 100}, {104, 100}, {120, 100}, {160, 103}, {400, 100}});
  EXPECT_EQ(Run(6),
            (Log{"Source enter", "Source down",
                 // 4 pixels is below the threshold; 20 from the press is past it.
                 "Source begin (16,0)", "Source drag (16,0)", "Source exit", "Source drag (40,3)", "Target enter",
                 "Source drag (240,-3)", "Source up", "Target drop Source", "Source end (400,100) from (100,100)"}));
  // The pointer's data outlives the release, but the drag state in it has been reset.
  PointerEventData* d = Engine::Instance()->System<EventSystem>().Pointer(-1);
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->dragging);
  EXPECT_EQ(d->pointerDrag.get(), nullptr);
  EXPECT_EQ(d->pressEventCamera.get(), nullptr);  // an overlay canvas: no camera
  // The mouse stays where it let go, so it is still over Target; the finger below ends with an
  // exit instead.
  EXPECT_TRUE(Engine::Instance()->System<EventSystem>().IsPointerOverGameObject());

  // A finger: a drag on a child without handlers goes to the parent's; no
  // tap follows it although it ends where it began; the lifted finger
  // leaves what it was over.
  SceneObject* list = MakeImage("List", {300, 500})->gameObject();
  list->AddComponent<Recorder>();
  MakeImage("Item", {300, 500}, list->transform());
  // The release at (300, 540) is still inside List, which spans 450 to 550 in height, so List gets
  // the drop of its own drag.
  In().Drag({{300, 500}, {300, 530}, {300, 540}}, -1, 0);  // a finger
  EXPECT_EQ(Run(4), (Log{"List enter", "List down", "List begin (0,30)", "List drag (0,30)", "List drag (0,10)",
                         "List up", "List drop List", "List end (300,540) from (300,500)", "List exit"}));
}

TEST_F(EventSystemTest, AThrowingHandlerIsLoggedAndTheEventGoesOn) {
  auto* r = MakeImage("Button", {100, 100})->gameObject()->AddComponent<Recorder>();
  r->drags = false;
  In().Drag({{100, 100}, {100, 130}, {100, 131}});
  const Log log = Run(4);
  EXPECT_EQ(log.front(), "Button enter");
  // The end call still arrives, although every drag call before it threw.
  EXPECT_EQ(log.back(), "Button end (100,131) from (100,100)");
  // One exception for each of the two moves, 30 pixels and then 1: a throwing handler is called
  // again on the next move.
  EXPECT_EQ(mConsole->Count("Exception in Recorder.OnDrag: not a drag handler"), 2) << mConsole->Dump();
}

TEST_F(EventSystemTest, TheCameraThatSawThePressTravelsWithTheEvent) {
  SceneObject* camObject = SceneObject::Create("Camera", nullptr, true);
  camObject->setTag("MainCamera");
  camObject->transform()->setPosition({0, 0, -10});
  auto* cam = camObject->AddComponent<Camera>();
  SceneObject* world = SceneObject::Create("CameraCanvas", nullptr, true);
  auto* c = world->AddComponent<Canvas>();
  c->renderMode = RenderMode::ScreenSpaceCamera;
  c->worldCamera = cam;
  // Places this canvas above the fixture's overlay canvas, which covers the same screen.
  c->sortingOrder = 5;
  world->AddComponent<GraphicRaycaster>();
  SceneObject* o = SceneObject::Create("Pad", world->transform(), true);
  o->rectTransform()->setSizeDelta({200, 200});  // centred on the screen
  o->AddComponent<Image>();
  o->AddComponent<Recorder>();
  // Gives the camera canvas a frame to be laid out before the tap is aimed at it.
  Step();
  In().Tap({360, 640});
  EXPECT_EQ(Run(2), (Log{"Pad enter", "Pad down", "Pad up", "Pad tap"}));
  PointerEventData* d = Engine::Instance()->System<EventSystem>().Pointer(-1);
  ASSERT_NE(d, nullptr);
  // The canvas's own camera is recorded for both the press and the enter, where the overlay canvas
  // in the drag test gave null.
  EXPECT_EQ(d->pressEventCamera.get(), cam);
  EXPECT_EQ(d->enterEventCamera.get(), cam);
}

// Each round destroys the object from a different call, then taps a fresh object to show that the
// pointer kept no hold on the destroyed one.
TEST_F(EventSystemTest, AHandlerMayDestroyItsObjectAtOnceFromAnyCall) {
  for (const char* when : {"enter", "down", "up", "tap", "begin", "drag", "end"}) {
    SCOPED_TRACE(when);
    Image* image = MakeImage("Doomed", {100, 100});
    image->gameObject()->AddComponent<SelfDestroyer>()->when = when;
    image->gameObject()->AddComponent<Recorder>();  // a second handler after the first
    // A tap raises no begin, drag or end call, so those three cases need a real drag; its first
    // move of 30 pixels is past the threshold.
    const bool drag = std::string(when) == "begin" || std::string(when) == "drag" || std::string(when) == "end";
    if (drag)
      In().Drag({{100, 100}, {130, 100}, {140, 100}});
    else
      In().Tap({100, 100});
    Run(4);
    EXPECT_EQ(SceneObject::Find("Doomed"), nullptr);
    // The pointer goes on working.
    MakeImage("After", {300, 300})->gameObject()->AddComponent<Recorder>();
    In().Tap({300, 300});
    const Log after = Run(2);
    // Only the tap is looked for, not the whole log, so the check does not depend on what else the
    // pointer reports after each kind of destruction.
    EXPECT_NE(std::find(after.begin(), after.end(), "After tap"), after.end());
    DestroyImmediate(SceneObject::Find("After"));
    // Moves the pointer to an empty spot and lets a frame pass, so that the next round starts with
    // nothing under it.
    In().Move({900, 900});
    Run(1);
  }
}

}  // namespace
}  // namespace skiff
