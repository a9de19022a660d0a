/*
 * Checks how the layer manager fits the UI layers to screens of different shapes. Bind builds an
 * engine with the given pixel size and initialises a manager on a bare object; the tests then read
 * the reported screen size and scale, the adjusting object if one was made, and the offsets of the
 * layers under the UI root. Screens near the design shape stay untouched, wider ones get side
 * insets, and Adjust adds margins at top and bottom on request.
 */
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/CanvasScaler.h"
#include "shell/core/AppFacade.h"
#include "shell/screen/LayerManager.h"
#include "tests/support/ShellFixture.h"

namespace skiff::shell {
namespace {

// A screen of the given pixels; the scene's UI root matches the width, so
// its size in canvas units is (720, 720 * h / w).
class LayerManagerTest : public test::ShellTest {
 protected:
  void SetUp() override {
    // Set before the base SetUp so that it does not make an engine of its own; Bind makes one once
    // the screen size is known.
    mAutoEngine = false;
    test::ShellTest::SetUp();
  }
  // Can be called repeatedly within a test. mManagers then refers to the newest manager, and Layer
  // looks under that one's root.
  LayerManager* Bind(int width, int height) {
    EngineOptions o = TempOptions();
    o.screenWidth = width;
    o.screenHeight = height;
    MakeEngine(o);
    // The start-up chain is not under test here: a bare object holds the manager.
    DestroyImmediate(SceneObject::Find("Main"));
    SceneObject* main = SceneObject::Create("Managers");
    mManagers = main->AddComponent<LayerManager>();
    mManagers->Initialize();
    return mManagers;
  }
  RectTransform* Layer(const char* name) { return dynamic_cast<RectTransform*>(mManagers->UIRoot()->Find(name)); }
  LayerManager* mManagers = nullptr;
};

TEST_F(LayerManagerTest, DesignShapeIsNotAdapted) {
  // The first two are exactly 9:16, a ratio of 0.5625; the third, about 0.5696, is slightly wider
  // and must still count as the design shape. For 1080 x 1920 the size stays 720 x 1280 units at a
  // scale of 1.5.
  for (auto [w, h] : {std::pair{720, 1280}, std::pair{1080, 1920}, std::pair{720, 1264}}) {
    SCOPED_TRACE(h);
    LayerManager* lm = Bind(w, h);
    EXPECT_EQ(lm->Adjustor(), nullptr);
    EXPECT_NEAR(lm->ScreenSize().x, 720, 1e-3);
    EXPECT_NEAR(lm->ScreenSize().y, 720.0f * h / w, 1e-2);
    EXPECT_NEAR(lm->ScreenScale().x, w / 720.0f, 1e-5);
    EXPECT_EQ(Layer("UIModule")->offsetMin(), Vector2(0, 0));
    EXPECT_NE(lm->Native(), nullptr);
    EXPECT_EQ(lm->Native()->gameObject()->name(), "Native");
    EXPECT_EQ(lm->UIPopup()->gameObject()->name(), "UIPopup");
  }
}

TEST_F(LayerManagerTest, WideScreenInsetsLayersLeftAndRight) {
  LayerManager* lm = Bind(720, 1250);  // 720 x 1250 units, ratio 0.576
  ASSERT_NE(lm->Adjustor(), nullptr);
  EXPECT_EQ(lm->Adjustor()->name(), "WideView");
  EXPECT_EQ(lm->Adjustor()->transform()->parent(), lm->UIRoot());
  for (const char* name : {"UIBackground", "UIModule", "UIWindow", "UIPopup", "UIEffect"}) {
    SCOPED_TRACE(name);
    // With the height fitted to 1280 units, the width is 1280 * 0.576 = 737.28. That is 17.28 more
    // than the design's 720, so each side gives up 8.64.
    EXPECT_NEAR(Layer(name)->offsetMin().x, 8.64f, 1e-3);
    EXPECT_NEAR(Layer(name)->offsetMax().x, -8.64f, 1e-3);
    EXPECT_NEAR(Layer(name)->offsetMin().y, 0, 1e-4);
  }
  EXPECT_NEAR(lm->ScreenSize().x, 720, 1e-3);
  EXPECT_NEAR(lm->ScreenSize().y, 1280, 1e-3);
  // 1250 pixels over 1280 units.
  EXPECT_NEAR(lm->ScreenScale().x, 0.9765625f, 1e-6);
  auto* scaler = lm->UIRoot()->gameObject()->GetComponent<CanvasScaler>();
  EXPECT_EQ(scaler->matchWidthOrHeight(), 1);
  // Matching the height, the root is wider than the design and the layers are the design width.
  Step();
  EXPECT_NEAR(Layer("UIModule")->rect().width, 720, 1e-2);
  EXPECT_NEAR(Layer("UIModule")->rect().height, 1280, 1e-2);
}

TEST_F(LayerManagerTest, MarginOnlyWhenTallerThanAsked) {
  LayerManager* lm = Bind(720, 1560);
  EXPECT_EQ(lm->Adjustor(), nullptr);
  // Neither call may adapt anything: the screen's 1560 units are less than the first height and
  // equal to the second.
  lm->Adjust(1600);
  lm->Adjust(1560);
  EXPECT_EQ(lm->Adjustor(), nullptr);
  EXPECT_NEAR(lm->ScreenSize().y, 1560, 1e-3);
  lm->Adjust(1400);
  ASSERT_NE(lm->Adjustor(), nullptr);
  EXPECT_EQ(lm->Adjustor()->name(), "AdjustView");
  // Margins of 58 at top and bottom take 116 from 1560, which leaves 1444.
  EXPECT_NEAR(lm->ScreenSize().y, 1444, 1e-3);
  EXPECT_EQ(Layer("UIWindow")->offsetMin(), Vector2(0, 58));
  EXPECT_EQ(Layer("UIWindow")->offsetMax(), Vector2(0, -58));
  EXPECT_NEAR(Layer("UIWindow")->rect().height, 1560 - 116, 1e-2);
}

TEST_F(LayerManagerTest, MissingRootIsReportedAndLeavesItUnbound) {
  MakeEngine(TempOptions());
  // The root has to be gone before Initialize, which is where its absence is reported.
  DestroyImmediate(SceneObject::FindWithTag("UIRoot"));
  auto* lm = SceneObject::Create("m")->AddComponent<LayerManager>();
  lm->Initialize();
  EXPECT_TRUE(mConsole->Contains("UIRoot is null!!"));
  EXPECT_EQ(lm->UIRoot(), nullptr);
  lm->Adjust(100);  // unbound: nothing to adapt
  EXPECT_EQ(lm->Adjustor(), nullptr);
}

}  // namespace
}  // namespace skiff::shell
