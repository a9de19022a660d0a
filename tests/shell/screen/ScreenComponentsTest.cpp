/*
 * Starts an engine at a chosen screen size, attaches screen components to scene objects and checks
 * the scale, camera size or sorting order they produce. Start has to come before the components
 * are added, because their results depend on the screen the engine was made with. A test then sets
 * the component's fields and calls Step, which lets the component apply itself. UIDepth can also
 * be applied directly or by enabling it again.
 */
#include <gtest/gtest.h>

#include "engine/core/Template.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "shell/core/AppFacade.h"
#include "shell/screen/LayerManager.h"
#include "shell/screen/UIDepth.h"
#include "shell/screen/UINativeAdjustor.h"
#include "shell/screen/UIPixelPerfectCamera.h"
#include "shell/screen/UIScreenAdjustor.h"
#include "shell/screen/UISortingOrder.h"
#include "tests/support/ShellFixture.h"

namespace skiff::shell {
namespace {

class ScreenComponentsTest : public test::ShellTest {
 protected:
  // The flag is set before the base SetUp runs, so the engine is left to Start, which knows the
  // test's screen size.
  void SetUp() override {
    mAutoEngine = false;
    test::ShellTest::SetUp();
  }
  // Runs the start-up far enough that the facade holds a bound layer manager.
  LayerManager* Start(int width, int height) {
    EngineOptions o = TempOptions();
    o.screenWidth = width;
    o.screenHeight = height;
    MakeEngine(o);
    Step();
    return AppFacade::Instance()->GetManager<LayerManager>();
  }
};

// Adjust runs before the step, so the component sees the reduced height: 1444 / 1280 = 1.128.
// Depth is not scaled, so z stays 1.
TEST_F(ScreenComponentsTest, ScreenAdjustorFollowsTheShape) {
  LayerManager* lm = Start(720, 1560);
  ASSERT_NE(lm, nullptr);
  lm->Adjust(1400);  // (720, 1444)
  auto* a = SceneObject::Create("a")->AddComponent<UIScreenAdjustor>();
  Step();
  EXPECT_NEAR(a->transform()->localScale().x, 1.128f, 1e-3);
  EXPECT_EQ(a->transform()->localScale().z, 1);
}

TEST_F(ScreenComponentsTest, ScreenAdjustorLeavesTheDesignShapeAlone) {
  Start(720, 1280);
  auto* a = SceneObject::Create("a")->AddComponent<UIScreenAdjustor>();
  // A scale of 3 shows that nothing is written; a component that wrote a factor of 1 would change
  // it.
  a->transform()->setLocalScale({3, 3, 3});
  Step();
  EXPECT_EQ(a->transform()->localScale(), Vector3(3, 3, 3));
}

TEST_F(ScreenComponentsTest, NativeAdjustorUndoesTheUiScale) {
  Start(1080, 1920);  // UI scale 1.5
  auto* n = SceneObject::Create("n")->AddComponent<UINativeAdjustor>();
  // The wanted scale is divided by the UI scale: 3 / 1.5 = 2.
  n->scale = 3;
  Step();
  EXPECT_NEAR(n->transform()->localScale().x, 2, 1e-5);
  EXPECT_NEAR(n->transform()->localScale().y, 2, 1e-5);
}

TEST_F(ScreenComponentsTest, PixelPerfectCameraSizes) {
  UIPixelPerfectCamera defaults;
  // The single-precision step leaves 1920 a hair under 15.
  EXPECT_NEAR(defaults.SizeFor(1920), 15, 1e-5);
  EXPECT_EQ(defaults.SizeFor(1280), 10);
  Start(720, 1280);
  SceneObject::Create("ppc")->AddComponent<UIPixelPerfectCamera>();
  Step();
  EXPECT_TRUE(mConsole->Contains("######:10"));
  ASSERT_NE(Camera::main(), nullptr);
  EXPECT_EQ(Camera::main()->orthographicSize, 10);
}

TEST_F(ScreenComponentsTest, DepthAddsACanvasAndReappliesWhenEnabled) {
  Start(720, 1280);
  SceneObject* o = SceneObject::Create("o", nullptr, true);
  auto* d = o->AddComponent<UIDepth>();
  d->order = 7;
  Step();
  auto* canvas = o->GetComponent<Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_TRUE(canvas->overrideSorting);
  EXPECT_EQ(canvas->sortingOrder, 7);
  EXPECT_NE(o->GetComponent<GraphicRaycaster>(), nullptr);
  // The order is spoiled by hand so that only a fresh application on enabling can bring back 7.
  // The canvas count then shows that the existing canvas was reused.
  canvas->sortingOrder = 1;
  d->setEnabled(false);
  d->setEnabled(true);
  EXPECT_EQ(canvas->sortingOrder, 7);
  EXPECT_EQ(o->GetComponents<Canvas>().size(), 1u);

  SceneObject* w = SceneObject::Create("world");
  auto* r1 = w->AddComponent<SpriteRenderer>();
  auto* r2 = SceneObject::Create("child", w->transform())->AddComponent<SpriteRenderer>();
  auto* wd = w->AddComponent<UIDepth>();
  // With isUI off the order goes to the sprite renderers on the object and below it. Apply is
  // called directly, so no step is needed.
  wd->isUI = false;
  wd->order = 9;
  wd->Apply();
  EXPECT_EQ(r1->sortingOrder, 9);
  EXPECT_EQ(r2->sortingOrder, 9);
}

TEST_F(ScreenComponentsTest, SortingOrderSitsAboveTheNearestCanvas) {
  Start(720, 1280);
  SceneObject* parent = SceneObject::Create("parent", nullptr, true);
  parent->AddComponent<Canvas>()->sortingOrder = 5;
  SceneObject* mid = SceneObject::Create("mid", parent->transform(), true);
  // "mid" has no canvas, so the search must pass through it to "parent" with order 5. The results
  // are 5 + 1 = 6 for the object's own canvas and 5 + 3 = 8 for the sprite under "fx".
  SceneObject* o = SceneObject::Create("o", mid->transform(), true);
  auto* own = o->AddComponent<Canvas>();
  o->AddComponent<UISortingOrder>();
  SceneObject* fx = SceneObject::Create("fx", mid->transform());
  auto* r = SceneObject::Create("spark", fx->transform())->AddComponent<SpriteRenderer>();
  fx->AddComponent<UISortingOrder>()->orderInParent = 3;
  Step();
  EXPECT_TRUE(own->overrideSorting);
  EXPECT_EQ(own->sortingOrder, 6);
  EXPECT_EQ(r->sortingOrder, 8);
}

}  // namespace
}  // namespace skiff::shell
