/*
 * Checks the camera's conversions between screen points, rays and world points, and how the main
 * camera is chosen. The expected values are worked out by hand from the view size or angle and the
 * screen's shape, and several points are sent both ways. Screen points have their origin at the
 * bottom left, and their z is the distance ahead of the camera.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Template.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

class CameraTest : public test::EngineTest {
 protected:
  Camera* MakeCamera(Vector3 pos, float size, const std::string& tag = "MainCamera") {
    SceneObject* o = SceneObject::Create("Camera");
    o->setTag(tag);
    o->transform()->setPosition(pos);
    auto* cam = o->AddComponent<Camera>();
    cam->orthographicSize = size;
    return cam;
  }
};

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(CameraTest, OrthographicScreenPointsMapToTheVisibleRectangle) {
  // 720x1280: 10 units tall, 10 * 720 / 1280 = 5.625 wide, centred on the camera.
  Camera* cam = MakeCamera({3, 4, -10}, 5);
  // The size is half the visible height, so the half width is 5 * 720 / 1280 = 2.8125.
  const float halfW = 5.0f * 720 / 1280;
  struct Case {
    Vector2 screen;
    Vector2 world;
  } cases[] = {
      {{360, 640}, {3, 4}},
      {{0, 0}, {3 - halfW, -1}},
      {{720, 1280}, {3 + halfW, 9}},
      {{180, 960}, {3 - halfW / 2, 6.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen);
    Ray ray = cam->ScreenPointToRay(c.screen);
    // The ray starts on the near plane, not at the camera, so its z is -10 plus the near distance.
    ExpectNear(ray.origin, {c.world.x, c.world.y, -10 + cam->nearClipPlane});
    ExpectNear(ray.direction, {0, 0, 1});
    ExpectNear(cam->ScreenToWorldPoint({c.screen.x, c.screen.y, 10}), {c.world.x, c.world.y, 0});
    Vector3 back = cam->WorldToScreenPoint({c.world.x, c.world.y, 0});
    // The tolerance is wider because pixel values run up to 1280, where a float's rounding error
    // is larger than around a few units.
    ExpectNear(back, {c.screen.x, c.screen.y, 10}, 1e-2f);
  }
}

TEST_F(CameraTest, FollowsTheScreenSizeAndRotation) {
  Camera* cam = MakeCamera({0, 0, -10}, 5);
  Screen::SetResolution(1000, 1000);
  EXPECT_FLOAT_EQ(cam->aspect(), 1.0f);
  // On a square screen the half width equals the half height, so the middle of the right edge is 5
  // units to the right.
  ExpectNear(cam->ScreenToWorldPoint({1000, 500, 10}), {5, 0, 0});
  // Turned half round about y it looks along -z, and screen right is world -x.
  cam->transform()->setLocalRotation(Quaternion::Euler(0, 180, 0));
  ExpectNear(cam->ScreenPointToRay({500, 500}).direction, {0, 0, -1});
  // Ten units ahead of z -10 is now z -20, because the camera looks the other way.
  ExpectNear(cam->ScreenToWorldPoint({1000, 500, 10}), {-5, 0, -20});
}

TEST_F(CameraTest, PerspectiveRaysSpreadByTheFieldOfView) {
  Camera* cam = MakeCamera({0, 0, 0}, 5);
  cam->orthographic = false;
  cam->fieldOfView = 90;  // the top edge is 45 degrees up
  Screen::SetResolution(800, 800);
  Ray top = cam->ScreenPointToRay({400, 800});
  ExpectNear(top.direction, {0, std::sqrt(0.5f), std::sqrt(0.5f)});
  // At 90 degrees the half height equals the distance, so the right edge at distance 4 lies 4
  // units out.
  ExpectNear(cam->ScreenToWorldPoint({800, 400, 4}), {4, 0, 4});
  // At distance 2 the view reaches 2 units each way, so (2, -2) is the bottom-right corner, pixel
  // (800, 0).
  ExpectNear(cam->WorldToScreenPoint({2, -2, 2}), {800, 0, 2}, 1e-2f);
}

TEST_F(CameraTest, MainIsTheFirstLiveCameraTaggedMainCamera) {
  EXPECT_EQ(Camera::main(), nullptr);
  MakeCamera({}, 5, "Untagged");
  Camera* off = MakeCamera({}, 5);
  off->setEnabled(false);
  Camera* hidden = MakeCamera({}, 5);
  hidden->gameObject()->SetActive(false);
  // One camera has the wrong tag, one is disabled and one sits on an inactive object, so none
  // qualifies.
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* first = MakeCamera({}, 5);
  MakeCamera({}, 5);
  EXPECT_EQ(Camera::main(), first);
  // This camera was made before the current main one, so enabling it puts it back in front.
  off->setEnabled(true);
  EXPECT_EQ(Camera::main(), off);
  Destroy(off->gameObject());
  // Destroy is carried out during the frame, so the choice is looked at after a step.
  Step();
  EXPECT_EQ(Camera::main(), first);
}

TEST_F(CameraTest, FieldsAreSettableFromATemplate) {
  SceneObject* o = InstantiateTemplate({{"name", "Cam"},
                                        {"tag", "MainCamera"},
                                        {"components",
                                         {{{"component", "Camera"},
                                           {"orthographicSize", 7.5},
                                           {"orthographic", false},
                                           {"fieldOfView", 40},
                                           {"backgroundColor", {0.1, 0.2, 0.3, 1}}}}}});
  ASSERT_NE(o, nullptr);
  // Found through the tag given in the template, which shows that the tag was applied along with
  // the camera's fields.
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->gameObject(), o);
  EXPECT_FLOAT_EQ(cam->orthographicSize, 7.5f);
  EXPECT_FALSE(cam->orthographic);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 40);
  EXPECT_EQ(cam->backgroundColor, Color(0.1f, 0.2f, 0.3f, 1));
}

}  // namespace
}  // namespace skiff
