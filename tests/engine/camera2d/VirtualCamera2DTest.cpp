#include "engine/camera2d/VirtualCamera2D.h"

#include <limits>

#include "engine/camera2d/Confiner2D.h"
#include "engine/core/Application.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/render/Camera.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

class VirtualCamera2DTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SceneObject* m = SceneObject::Create("Main Camera");
    m->setTag("MainCamera");
    m->transform()->setPosition({0, 0, -10});
    mMain = m->AddComponent<Camera>();
    mMain->orthographicSize = 5;
    SceneObject* v = SceneObject::Create("VirtualCamera");
    v->setTag("VirtualCamera");
    mVirtual = v->AddComponent<VirtualCamera2D>();
    mTarget = SceneObject::Create("hero")->transform();
  }
  // A confiner over the box 0..20 x 0..10.
  Confiner2D* Confine() {
    SceneObject* level = SceneObject::Create("level");
    auto* box = level->AddComponent<BoxCollider2D>();
    box->size = {20, 10};
    box->offset = {10, 5};
    auto* c = mVirtual->gameObject()->AddComponent<Confiner2D>();
    c->boundingShape2D = box;
    return c;
  }
  Vector3 MainAt() const { return mMain->transform()->position(); }

  Camera* mMain = nullptr;
  VirtualCamera2D* mVirtual = nullptr;
  Transform* mTarget = nullptr;
};

TEST_F(VirtualCamera2DTest, FollowsItsTargetAndDrivesTheMainCamera) {
  mVirtual->SetOrthographicSize(3);
  mVirtual->SetFollow(mTarget);
  mTarget->setPosition({4, 7, 2});
  Step();
  EXPECT_EQ(MainAt(), (Vector3{4, 7, -10}));  // the main camera keeps its z
  EXPECT_EQ(mMain->orthographicSize, 3);
  EXPECT_EQ(mVirtual->transform()->position(), (Vector3{4, 7, 0}));
  mTarget->setPosition({-1, 2, 0});
  Step();
  EXPECT_EQ(MainAt(), (Vector3{-1, 2, -10}));
  // Without a target it stays; a gone target is the same.
  DestroyImmediate(mTarget->gameObject());
  Step();
  EXPECT_EQ(MainAt(), (Vector3{-1, 2, -10}));
  // A size scripts broke leaves the main camera's own.
  for (float bad : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN()}) {
    mVirtual->orthographicSize = bad;
    Step();
    EXPECT_EQ(mMain->orthographicSize, 3) << bad;
  }
}

TEST_F(VirtualCamera2DTest, TheConfinerKeepsTheViewInsideTheBounds) {
  Confiner2D* confiner = Confine();
  mVirtual->SetFollow(mTarget);
  // 720 x 1280: a view of size 2 is 1.125 wide each side of its centre.
  struct Case {
    float size;
    Vector2 target, centre;
  } cases[] = {
      {2, {8, 4}, {8, 4}},               // inside: unchanged
      {2, {0.5f, 0.5f}, {1.125f, 2}},    // lower-left corner
      {2, {19.9f, 9.9f}, {18.875f, 8}},  // upper-right corner
      {2, {-50, 30}, {1.125f, 8}},       // far outside
      {8, {3, 1}, {4.5f, 5}},            // taller than the bounds: centred on y
      {40, {3, 1}, {10, 5}},             // larger both ways: centred
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " " << c.target);
    mVirtual->orthographicSize = c.size;
    mTarget->setPosition({c.target.x, c.target.y, 0});
    Step();
    EXPECT_NEAR(MainAt().x, c.centre.x, 1e-4f);
    EXPECT_NEAR(MainAt().y, c.centre.y, 1e-4f);
  }
  // Disabled, or without a shape, it holds nothing.
  mVirtual->orthographicSize = 2;
  mTarget->setPosition({-3, -3, 0});
  confiner->setEnabled(false);
  Step();
  EXPECT_EQ(MainAt(), (Vector3{-3, -3, -10}));
  confiner->setEnabled(true);
  DestroyImmediate(confiner->boundingShape2D.get()->gameObject());
  Step();
  EXPECT_EQ(MainAt(), (Vector3{-3, -3, -10}));
}

TEST_F(VirtualCamera2DTest, TheFirstEnabledConfinerBoundsTheView) {
  // Three confiners: 0..20 x 0..10, then two over 100..120 x 0..10.
  Confiner2D* first = Confine();
  std::vector<Confiner2D*> later;
  for (int i = 0; i < 2; ++i) {
    later.push_back(Confine());
    later.back()->boundingShape2D.get()->offset = {110, 5};
  }
  mVirtual->SetFollow(mTarget);
  mVirtual->orthographicSize = 2;
  mTarget->setPosition({-3, -3, 0});
  Step();
  EXPECT_NEAR(MainAt().x, 1.125f, 1e-4f);  // the first
  first->setEnabled(false);
  Step();
  EXPECT_NEAR(MainAt().x, 101.125f, 1e-4f);
  first->setEnabled(true);
  Destroy(first);  // marked now, removed at the frame's end
  Step();
  EXPECT_NEAR(MainAt().x, 101.125f, 1e-4f);
  Step();
  EXPECT_NEAR(MainAt().x, 101.125f, 1e-4f);
  for (Confiner2D* c : later) c->setEnabled(false);
  Step();
  EXPECT_EQ(MainAt(), (Vector3{-3, -3, -10}));  // none enabled: unbounded
}

TEST_F(VirtualCamera2DTest, WithoutAMainCameraNothingBreaks) {
  Confine();
  mVirtual->SetFollow(mTarget);
  mTarget->setPosition({5, 5, 0});
  DestroyImmediate(mMain->gameObject());
  Step();
  EXPECT_EQ(mVirtual->transform()->position(), (Vector3{5, 5, 0}));
  // A target at a point that is not finite is not followed.
  mTarget->setPosition({std::numeric_limits<float>::infinity(), 0, 0});
  Step();
  EXPECT_EQ(mVirtual->transform()->position(), (Vector3{5, 5, 0}));
}

}  // namespace
}  // namespace skiff
