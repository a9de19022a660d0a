/*
 * Checks the Util helpers that look up, add, copy and clear scene objects, and those that turn
 * screen points into world or local coordinates. The scene tests share a small tree and a marker
 * component whose value shows whether the right component was found or copied. Destruction takes
 * two stages: objects are marked at once and leave the scene at the next Step, so tests look at
 * both sides of that call. The coordinate tests share a camera and a panel, and move the panel or
 * put it under a canvas to vary the plane that a screen point is mapped to.
 */
#include "engine/core/RectTransform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "shell/util/Util.h"
#include "tests/shell/util/UtilFixture.h"

namespace skiff::test {

// A registered component, so that copies carry it.
class UtilMarker : public Behaviour {
  SKIFF_OBJECT(UtilMarker)
 public:
  int value = 0;
};
// The value is registered as a field, and the copy tests expect its 7 to arrive in the clone.
SKIFF_DEFINE_TYPE(UtilMarker, Behaviour::StaticType()) { t.field("value", &UtilMarker::value); }

namespace {
using shell::Util;

class UtilSceneTest : public UtilTest {
 protected:
  void SetUp() override {
    UtilTest::SetUp();
    // The tree is root with children a and peer, and b below a. The marker sits on b alone, so
    // lookups that end elsewhere find none.
    root = SceneObject::Create("root");
    a = SceneObject::Create("a", root->transform());
    b = SceneObject::Create("b", a->transform());
    peer = SceneObject::Create("peer", root->transform());
    b->AddComponent<UtilMarker>()->value = 7;
  }
  // Member initialisers run before SetUp, so this object already exists when SetUp adds the marker
  // to b.
  test::TestTypes mTypes{UtilMarker::StaticType()};  // registered for the test's life only
  SceneObject *root = nullptr, *a = nullptr, *b = nullptr, *peer = nullptr;
};

TEST_F(UtilSceneTest, PathsGoOneLevelPerName) {
  EXPECT_EQ(Util::Child(root, "a/b"), b);
  EXPECT_EQ(Util::Child(root->transform(), "a/b"), b);
  EXPECT_EQ(Util::Child(root, "b"), nullptr);  // no search below the first level
  EXPECT_EQ(Util::Child(root, "a/x"), nullptr);
  EXPECT_EQ(Util::Find(root->transform(), "a"), a->transform());
  EXPECT_EQ(Util::Find(nullptr, "a"), nullptr);
  // A bare nullptr would not say which overload is meant, since Child takes both objects and
  // transforms; the cast picks one.
  EXPECT_EQ(Util::Child(static_cast<SceneObject*>(nullptr), "a"), nullptr);

  EXPECT_EQ(Util::Peer(a, "peer"), peer);
  EXPECT_EQ(Util::Peer(b, "peer"), nullptr);  // below b's parent a, not the root
  // Peer looks among the children of the object's parent, so an object without a parent has no
  // peers, even if the name matches its own child.
  EXPECT_EQ(Util::Peer(root, "a"), nullptr);  // no parent

  UtilMarker* m = Util::Get<UtilMarker>(root, "a/b");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->value, 7);
  EXPECT_EQ(Util::Get<UtilMarker>(a->transform(), "b"), m);
  EXPECT_EQ(Util::Get<UtilMarker>(static_cast<Component*>(a->transform()), "b"), m);
  EXPECT_EQ(Util::Get<UtilMarker>(root, "a"), nullptr);
  EXPECT_EQ(Util::Get<UtilMarker>(static_cast<SceneObject*>(nullptr), "a/b"), nullptr);
}

TEST_F(UtilSceneTest, AddReplacesEveryExistingComponentOfTheType) {
  UtilMarker* old1 = b->GetComponent<UtilMarker>();
  UtilMarker* old2 = b->AddComponent<UtilMarker>();
  UtilMarker* fresh = Util::Add<UtilMarker>(b);
  ASSERT_NE(fresh, nullptr);
  // The old components are marked but still readable until Step. After it, their pointers must not
  // be used.
  EXPECT_TRUE(old1->IsDestroyed());
  EXPECT_TRUE(old2->IsDestroyed());
  EXPECT_FALSE(fresh->IsDestroyed());
  Step();
  EXPECT_EQ(b->GetComponents<UtilMarker>(), std::vector<UtilMarker*>{fresh});
  EXPECT_EQ(Util::Add<UtilMarker>(a->transform())->gameObject(), a);
  EXPECT_EQ(Util::Add<UtilMarker>(static_cast<SceneObject*>(nullptr)), nullptr);
}

TEST_F(UtilSceneTest, AddChildKeepsTheTemplatesLocalValues) {
  Transform* parent = peer->transform();
  // The parent is moved and scaled so that keeping the world position would show. With root at the
  // origin, a copy held at world (1, 2, 3) would get the local position (-3, -6, 1) instead of the
  // template's own values.
  parent->setLocalPosition({10, 20, 0});
  parent->setLocalScale({3, 3, 3});
  a->transform()->setLocalPosition({1, 2, 3});
  a->transform()->setLocalScale({2, 2, 2});
  a->transform()->setLocalRotation(Quaternion::Euler(0, 0, 90));

  SceneObject* copy = Util::AddChild(parent, a);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, a);
  EXPECT_EQ(copy->transform()->parent(), parent);
  EXPECT_EQ(copy->transform()->localPosition(), Vector3(1, 2, 3));
  EXPECT_EQ(copy->transform()->localScale(), Vector3(2, 2, 2));
  EXPECT_EQ(copy->transform()->localRotation(), a->transform()->localRotation());
  ASSERT_NE(Util::Child(copy, "b"), nullptr);
  EXPECT_EQ(Util::Get<UtilMarker>(copy, "b")->value, 7);

  UtilMarker* m = Util::AddChild<UtilMarker>(parent, b);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->value, 7);
  EXPECT_EQ(m->transform()->parent(), parent);
  // The template b has no Camera, so the typed form has nothing to return.
  EXPECT_EQ(Util::AddChild<Camera>(parent, b), nullptr);
  EXPECT_EQ(Util::AddChild(parent, nullptr), nullptr);
}

TEST_F(UtilSceneTest, ClearChildDestroysEveryChildAtTheFramesEnd) {
  Util::ClearChild(nullptr);
  Util::ClearChild(b->transform());  // no children
  Step();
  // Still a and peer: clearing null or a childless transform changes nothing.
  EXPECT_EQ(root->transform()->childCount(), 2);

  for (int i = 0; i < 3; ++i) SceneObject::Create("extra", root->transform());
  Util::ClearChild(root->transform());
  EXPECT_EQ(root->transform()->childCount(), 5);  // marked, not yet gone
  for (Transform* k : root->transform()->children()) EXPECT_TRUE(k->gameObject()->IsDestroyed());
  // The reference can be tested after b is gone, which the raw pointer could not. b is not a
  // direct child of root, so it shows that whole subtrees are removed.
  ObjectRef<SceneObject> grandchild(b);
  Step();
  EXPECT_EQ(root->transform()->childCount(), 0);
  EXPECT_FALSE(grandchild);
  EXPECT_FALSE(root->IsDestroyed());
}

class UtilCoordinatesTest : public UtilTest {
 protected:
  void SetUp() override {
    UtilTest::SetUp();
    // 720 x 1280 screen; the camera shows y -5..5 and x -2.8125..2.8125.
    SceneObject* camObj = SceneObject::Create("camera");
    camObj->setTag("MainCamera");
    // Placed 10 units back from z = 0, so a panel lying in that plane is in front of the camera.
    camObj->transform()->setLocalPosition({0, 0, -10});
    cam = camObj->AddComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 5;
    SceneObject* o = SceneObject::Create("panel", nullptr, true);
    rt = o->rectTransform();
  }
  Camera* cam = nullptr;
  RectTransform* rt = nullptr;
};

// Takes the caller's line so that a failure in this shared helper can be traced to the check that
// made it.
void ExpectNear(int line, Vector2 got, Vector2 want) {
  SCOPED_TRACE("line " + std::to_string(line));
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
}
// Variadic because the preprocessor splits arguments at the commas inside braces: {-1, -2} would
// count as two. __LINE__ expands to the line where the macro is used.
#define EXPECT_NEAR_V2(...) ExpectNear(__LINE__, __VA_ARGS__)

TEST_F(UtilCoordinatesTest, OrthographicCameraMapsScreenToTheRectsPlane) {
  rt->setLocalPosition({1, 2, 0});
  // The screen centre maps to world (0, 0), which seen from a panel at (1, 2) is (-1, -2). The top
  // right corner is world (2.8125, 5), hence local (1.8125, 3) below.
  EXPECT_NEAR_V2(Util::ScreenPointToLocalPoint(rt, {360, 640}), {-1, -2});
  EXPECT_NEAR_V2(Util::ScreenPointToLocal(rt, {720, 1280}), {1.8125f, 3});
  EXPECT_NEAR_V2(Util::ScreenPointToWorld(rt, {720, 1280}), {2.8125f, 5});

  // Scaled and turned: local coordinates follow the rect's own axes.
  rt->setLocalScale({2, 2, 2});
  rt->setLocalRotation(Quaternion::Euler(0, 0, 90));
  // The top centre is world (0, 5), which is (-1, 3) from the panel. Undoing the 90 degree turn
  // gives (3, 1), and dividing by the scale of 2 gives (1.5, 0.5).
  EXPECT_NEAR_V2(Util::ScreenPointToLocalPoint(rt, {360, 1280}), {1.5f, 0.5f});
  EXPECT_NEAR_V2(Util::ScreenPointToWorld(rt, {360, 1280}), {0, 5});
}

TEST_F(UtilCoordinatesTest, MissesGiveZero) {
  rt->setLocalPosition({1, 2, 0});
  // The panel's plane now runs parallel to the view direction, so the ray through the screen point
  // does not meet it.
  rt->setLocalRotation(Quaternion::Euler(0, 90, 0));  // edge-on to the camera
  EXPECT_NEAR_V2(Util::ScreenPointToLocalPoint(rt, {100, 100}), {0, 0});
  EXPECT_NEAR_V2(Util::ScreenPointToWorld(rt, {100, 100}), {0, 0});

  rt->setLocalRotation(Quaternion::identity());
  rt->setLocalPosition({0, 0, -20});  // behind the camera
  EXPECT_NEAR_V2(Util::ScreenPointToWorld(rt, {100, 100}), {0, 0});

  rt->setLocalPosition({0, 0, 0});
  // A zero result does not by itself tell a miss from a real hit at the origin.
  cam->setEnabled(false);  // no main camera
  EXPECT_NEAR_V2(Util::ScreenPointToLocalPoint(rt, {100, 100}), {0, 0});
  EXPECT_EQ(Util::ScreenPointToLocalPoint(nullptr, {100, 100}), Vector2(0, 0));
}

TEST_F(UtilCoordinatesTest, OverlayCanvasWorksInScreenPixels) {
  SceneObject* canvasObj = SceneObject::Create("canvas", nullptr, true);
  Canvas* canvas = canvasObj->AddComponent<Canvas>();
  canvas->setScaleFactor(2);
  // Passing false keeps the local values instead of the world placement; the position is then set
  // in canvas units.
  rt->SetParent(canvasObj->transform(), false);
  rt->setLocalPosition({100, 50, 0});
  Step();
  // The canvas centre is the screen centre (360, 640); the panel sits
  // 2 * (100, 50) pixels from it. The main camera plays no part.
  EXPECT_NEAR_V2(Util::ScreenPointToWorld(rt, {580, 750}), {580, 750});
  // The panel sits at pixel (560, 740). The point is (20, 10) pixels away, and the scale factor of
  // 2 turns that into (10, 5) canvas units.
  EXPECT_NEAR_V2(Util::ScreenPointToLocalPoint(rt, {580, 750}), {10, 5});
  cam->setEnabled(false);
  EXPECT_NEAR_V2(Util::ScreenPointToLocal(rt, {560, 740}), {0, 0});
  EXPECT_NEAR_V2(Util::ScreenPointToLocal(rt, {600, 700}), {20, -20});
}

TEST_F(UtilCoordinatesTest, CameraCanvasGoesThroughTheMainCamera) {
  SceneObject* canvasObj = SceneObject::Create("canvas", nullptr, true);
  Canvas* canvas = canvasObj->AddComponent<Canvas>();
  canvas->renderMode = RenderMode::ScreenSpaceCamera;
  // The root rect is updated after the render mode is set, so that it reflects the new mode.
  canvas->UpdateRootRect();
  Step();
  RectTransform* crt = canvasObj->rectTransform();
  // The canvas fills the camera's view: screen pixels are canvas units.
  EXPECT_NEAR_V2(Util::ScreenPointToLocalPoint(crt, {360, 640}), {0, 0});
  // The 1280 canvas units span the camera's 10 world units, so one world unit is 128 canvas units:
  // the corner at local (360, 640) is world (2.8125, 5).
  EXPECT_NEAR_V2(Util::ScreenPointToLocalPoint(crt, {720, 1280}), {360, 640});
  EXPECT_NEAR_V2(Util::ScreenPointToWorld(crt, {720, 1280}), {2.8125f, 5});
}

}  // namespace
}  // namespace skiff::test
