/*
 * Checks what size and scale a root canvas gets from the screen size, the reference resolution and
 * the width-or-height match, and when a change takes effect. A root is built from a JSON template
 * with a 720 x 1280 reference, and its rect, local scale and canvas scale factor are compared
 * together. The screen resolution is set before the root is built, because most checks follow
 * without a frame in between.
 */
#include "engine/ui/CanvasScaler.h"

#include "engine/core/Application.h"
#include "engine/core/Template.h"
#include "engine/ui/Canvas.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

class CanvasScalerTest : public test::EngineTest {
 protected:
  // A root overlay canvas with a scaler, built from a template.
  SceneObject* MakeRoot(float match) {
    nlohmann::json node = {{"name", "UIRoot"},
                           {"components",
                            {{{"component", "RectTransform"}},
                             {{"component", "Canvas"}},
                             {{"component", "CanvasScaler"},
                              {"uiScaleMode", static_cast<int>(ScaleMode::ScaleWithScreenSize)},
                              {"referenceResolution", {720, 1280}},
                              {"matchWidthOrHeight", match}}}}};
    std::string error;
    SceneObject* o = InstantiateTemplate(node, nullptr, &error);
    // An ASSERT needs a function that returns void, so this only records the failure and a null
    // root still goes back to the caller.
    EXPECT_NE(o, nullptr) << error;
    return o;
  }

  // Size times scale must give back the screen: 720 x 1250 at scale 2 is 1440 x 2500. The depth
  // scale stays 1 whatever the screen is.
  static void ExpectUi(SceneObject* root, Vector2 size, float scale) {
    RectTransform* rt = root->rectTransform();
    EXPECT_NEAR(rt->rect().width, size.x, 1e-2);
    EXPECT_NEAR(rt->rect().height, size.y, 1e-2);
    EXPECT_NEAR(rt->localScale().x, scale, 1e-5);
    EXPECT_NEAR(rt->localScale().y, scale, 1e-5);
    EXPECT_FLOAT_EQ(rt->localScale().z, 1);
    EXPECT_NEAR(root->GetComponent<Canvas>()->scaleFactor(), scale, 1e-5);
  }
};

TEST_F(CanvasScalerTest, SizesTheRootToTheReferenceByWidthOrHeight) {
  struct Case {
    int w, h;
    float match;
    Vector2 size;
    float scale;
  } cases[] = {
      {720, 1280, 0, {720, 1280}, 1},
      {1080, 1920, 0, {720, 1280}, 1.5f},
      {1080, 1920, 1, {720, 1280}, 1.5f},
      // Wide: keeping the width leaves 2500 / 2 = 1250 units of height;
      // keeping the height scales by 2500 / 1280 and widens to 737.28.
      {1440, 2500, 0, {720, 1250}, 2},
      {1440, 2500, 1, {737.28f, 1280}, 2500.0f / 1280},
      // Halfway on the log scale: the geometric mean of the two scales.
      {1440,
       2500,
       0.5f,
       {1440 / std::sqrt(2.0f * 2500 / 1280), 2500 / std::sqrt(2.0f * 2500 / 1280)},
       std::sqrt(2.0f * 2500 / 1280)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " match " << c.match);
    Screen::SetResolution(c.w, c.h);
    SceneObject* root = MakeRoot(c.match);
    ExpectUi(root, c.size, c.scale);
    // Removed at once, so that the next case builds its root with no earlier one left in the
    // scene.
    DestroyImmediate(root);
  }
}

TEST_F(CanvasScalerTest, SettersApplyAtOnceAndScreenChangesApplyNextFrame) {
  Screen::SetResolution(1440, 2500);
  SceneObject* root = MakeRoot(0);
  auto* scaler = root->GetComponent<CanvasScaler>();
  ExpectUi(root, {720, 1250}, 2);

  // No frame is stepped between a setter and its check, so the setter itself has to bring the
  // layout up to date.
  scaler->setMatchWidthOrHeight(1);
  ExpectUi(root, {737.28f, 1280}, 2500.0f / 1280);
  scaler->setMatchWidthOrHeight(7);  // clamped to 1
  EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight(), 1);

  // The match is still 1, so the height decides: 2500 / 2500 gives scale 1 and the canvas has the
  // screen's own size.
  scaler->setReferenceResolution({1440, 2500});
  ExpectUi(root, {1440, 2500}, 1);

  // Half the screen in both directions halves the scale, 1250 / 2500 = 0.5, and leaves the size in
  // units as it was. Unlike the setters, this is checked only after a frame.
  Screen::SetResolution(720, 1250);
  Step();
  ExpectUi(root, {1440, 2500}, 0.5f);

  // Without the scaler the canvas is the screen at scale 1.
  scaler->setEnabled(false);
  ExpectUi(root, {720, 1250}, 1);
}

TEST_F(CanvasScalerTest, OverlayWorldPositionsAreScreenPixels) {
  // The width decides here: 1080 / 720 = 1.5 pixels for each canvas unit.
  Screen::SetResolution(1080, 1920);
  SceneObject* root = MakeRoot(0);
  // A child stretched over the canvas and one 100x100 unit box at the
  // canvas's top-right corner.
  SceneObject* full = SceneObject::Create("Full", root->transform(), true);
  full->rectTransform()->setAnchorMin({0, 0});
  full->rectTransform()->setAnchorMax({1, 1});
  // With the anchors at opposite corners the size delta is added to the parent's size, so zero
  // means exactly as large as the canvas.
  full->rectTransform()->setSizeDelta({0, 0});
  SceneObject* box = SceneObject::Create("Box", root->transform(), true);
  box->rectTransform()->setAnchorMin({1, 1});
  box->rectTransform()->setAnchorMax({1, 1});
  box->rectTransform()->setPivot({1, 1});
  // With both anchors at one point the size delta is the whole size, and the pivot at (1, 1) makes
  // the box extend left and down from that corner.
  box->rectTransform()->setSizeDelta({100, 100});

  // Corner 0 is the bottom-left and corner 2 the top-right.
  Vector3 c[4];
  full->rectTransform()->GetWorldCorners(c);
  EXPECT_NEAR(c[0].x, 0, 1e-3);
  EXPECT_NEAR(c[0].y, 0, 1e-3);
  EXPECT_NEAR(c[2].x, 1080, 1e-3);
  EXPECT_NEAR(c[2].y, 1920, 1e-3);
  box->rectTransform()->GetWorldCorners(c);
  // The box's 100 units cover 100 * 1.5 = 150 pixels, so its near corner is that far in from the
  // screen's top-right.
  EXPECT_NEAR(c[0].x, 1080 - 150, 1e-3);
  EXPECT_NEAR(c[0].y, 1920 - 150, 1e-3);
}

TEST_F(CanvasScalerTest, CopiesKeepTheirSettings) {
  Screen::SetResolution(1440, 2500);
  SceneObject* root = MakeRoot(1);
  // Changed after the template was built, so the copy has to take its values from the live object.
  root->GetComponent<Canvas>()->sortingOrder = 3;
  SceneObject* copy = Instantiate(*root);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetComponent<Canvas>()->sortingOrder, 3);
  EXPECT_FLOAT_EQ(copy->GetComponent<CanvasScaler>()->matchWidthOrHeight(), 1);
  ExpectUi(copy, {737.28f, 1280}, 2500.0f / 1280);
}

TEST_F(CanvasScalerTest, OnlyRootCanvasesAreScaled) {
  Screen::SetResolution(1080, 1920);
  SceneObject* root = MakeRoot(0);
  SceneObject* nested = SceneObject::Create("Nested", root->transform(), true);
  nested->AddComponent<Canvas>();
  auto* nestedScaler = nested->AddComponent<CanvasScaler>();
  // On this screen a 100 x 100 reference would give a scale between 10.8 and 19.2, whatever the
  // match. The 1.5 and the unit local scale below therefore show that the nested scaler has no
  // effect and the root's factor is passed down.
  nestedScaler->setReferenceResolution({100, 100});
  EXPECT_FALSE(nested->GetComponent<Canvas>()->isRootCanvas());
  EXPECT_EQ(nested->GetComponent<Canvas>()->rootCanvas(), root->GetComponent<Canvas>());
  EXPECT_FLOAT_EQ(nested->GetComponent<Canvas>()->scaleFactor(), 1.5f);
  EXPECT_EQ(nested->rectTransform()->localScale(), Vector3(1, 1, 1));
  EXPECT_EQ(nested->rectTransform()->sizeDelta(), Vector2(100, 100));
}

}  // namespace
}  // namespace skiff
