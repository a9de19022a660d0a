/*
 * Checks how anchors, pivot, anchored position and size delta turn into a rect and a local
 * position, and back again. MakeRect builds each rect from those five values, mostly under a 720
 * by 1280 root whose centred pivot puts its lower-left corner at (-360, -640). The tests then
 * compare layouts with worked numbers, also after copying, changing offsets and scaling.
 */
#include <gtest/gtest.h>

#include "engine/core/RectTransform.h"
#include "engine/core/Template.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

using RectTransformTest = test::EngineTest;

// The size is added to the span between the anchors: where both anchors coincide it is the rect's
// own size, and with anchors (0, 0) to (1, 1) a size of zero fills the parent.
RectTransform* MakeRect(const char* name, Transform* parent, Vector2 aMin, Vector2 aMax, Vector2 pivot, Vector2 pos,
                        Vector2 size) {
  auto* rt = SceneObject::Create(name, parent, true)->rectTransform();
  rt->setAnchorMin(aMin);
  rt->setAnchorMax(aMax);
  rt->setPivot(pivot);
  rt->setAnchoredPosition(pos);
  rt->setSizeDelta(size);
  return rt;
}

// A copy's rects keep their layout wherever the copy goes: the anchored
// position, not the local position a copy also records, places each one.
TEST_F(RectTransformTest, ACopyKeepsItsLayoutUnderAnotherParent) {
  RectTransform* canvas = MakeRect("canvas", nullptr, {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {720, 1280});
  // Built with no parent to stretch over, so the children's local positions here differ from those
  // under the canvas. A copy placed by them would put the bar and title wrong.
  RectTransform* view = MakeRect("view", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  MakeRect("bar", view, {0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 61}, {400, 20});
  MakeRect("title", view, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -40}, {300, 50});

  SceneObject* copy = Instantiate(*view->gameObject(), canvas);
  ASSERT_NE(copy, nullptr);
  auto* bar = copy->transform()->Find("bar")->gameObject()->rectTransform();
  auto* title = copy->transform()->Find("title")->gameObject()->rectTransform();
  EXPECT_EQ(bar->anchoredPosition(), (Vector2{0, 61}));
  EXPECT_EQ(title->anchoredPosition(), (Vector2{0, -40}));
  EXPECT_EQ(bar->sizeDelta(), (Vector2{400, 20}));
  EXPECT_EQ(title->pivot(), (Vector2{0.5f, 1}));
}

TEST_F(RectTransformTest, AnchorsPivotAndOffsetsPlaceTheRect) {
  auto* root = MakeRect("root", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {720, 1280});
  EXPECT_EQ(root->rect(), Rect(-360, -640, 720, 1280));

  // `rect` is measured from the rect's own pivot, `local` from the parent's pivot. For "corner"
  // the anchor is the parent's lower-left corner, so local is (-360 + 5, -640 + 5) = (-355, -635).
  // For "inset" the width is 720 - 17.28 = 702.72, and half of it lies left of the pivot.
  struct Case {
    const char* name;
    Vector2 aMin, aMax, pivot, pos, size;
    Rect rect;
    Vector2 local;
  } cases[] = {
      // centred fixed size
      {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {100, 50}, {-50, -25, 100, 50}, {10, 20}},
      // stretched over the parent with zero deltas
      {"stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {-360, -640, 720, 1280}, {0, 0}},
      // bottom-left anchored, pivot at its own corner
      {"corner", {0, 0}, {0, 0}, {0, 0}, {5, 5}, {100, 100}, {0, 0, 100, 100}, {-355, -635}},
      // stretched horizontally, inset by 8.64 on both sides
      {"inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-17.28f, 0}, {-351.36f, -640, 702.72f, 1280}, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* rt = MakeRect(c.name, root, c.aMin, c.aMax, c.pivot, c.pos, c.size);
    Rect r = rt->rect();
    EXPECT_NEAR(r.x, c.rect.x, 1e-3);
    EXPECT_NEAR(r.y, c.rect.y, 1e-3);
    EXPECT_NEAR(r.width, c.rect.width, 1e-3);
    EXPECT_NEAR(r.height, c.rect.height, 1e-3);
    EXPECT_NEAR(rt->localPosition().x, c.local.x, 1e-3);
    EXPECT_NEAR(rt->localPosition().y, c.local.y, 1e-3);
  }
}

TEST_F(RectTransformTest, OffsetsAreTheCornersRelativeToTheAnchors) {
  auto* root = MakeRect("root", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {720, 1280});
  auto* layer = MakeRect("layer", root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  // The two offsets move opposite edges inwards by the same amount, so the width shrinks by 17.28
  // while the centre, and with it the anchored position, stays at 0.
  layer->setOffsetMin({8.64f, 0});
  layer->setOffsetMax({-8.64f, 0});
  EXPECT_NEAR(layer->rect().width, 702.72f, 1e-3);
  EXPECT_NEAR(layer->offsetMin().x, 8.64f, 1e-4);
  EXPECT_NEAR(layer->offsetMax().x, -8.64f, 1e-4);
  EXPECT_NEAR(layer->anchoredPosition().x, 0, 1e-4);
  // Setting an offset replaces both of its axes, so x returns to 0 and the full width comes back.
  layer->setOffsetMin({0, 58});
  layer->setOffsetMax({0, -58});
  EXPECT_NEAR(layer->rect().width, 720, 1e-3);
  EXPECT_NEAR(layer->rect().height, 1280 - 116, 1e-3);
  // A child follows the parent's new rect.
  auto* top = MakeRect("top", layer, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, 0}, {10, 10});
  // The anchor is the middle of the layer's top edge, half its height above its centred pivot:
  // 1164 / 2 = 582.
  EXPECT_NEAR(top->localPosition().y, (1280 - 116) / 2.0f, 1e-3);
}

TEST_F(RectTransformTest, LocalAndWorldConversionFollowScaleAndPosition) {
  auto* root = MakeRect("root", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {720, 1280});
  root->setLocalScale({1.5f, 1.5f, 1});
  root->setLocalPosition({540, 960, 0});
  auto* child = MakeRect("c", root, {0, 0}, {0, 0}, {0.5f, 0.5f}, {100, 100}, {50, 50});
  // Corner 0 is checked as the left edge and corner 2 as the top edge. The child is 50 wide and
  // high, hence the 25 either way: x is 540 - 285 * 1.5 = 112.5 and y is 960 - 515 * 1.5 = 187.5.
  Vector3 corners[4];
  child->GetWorldCorners(corners);
  // Child centre at (-360+100, -640+100) in root units; times 1.5 plus the root's position.
  EXPECT_NEAR(corners[0].x, 540 + (-260 - 25) * 1.5f, 1e-2);
  EXPECT_NEAR(corners[2].y, 960 + (-540 + 25) * 1.5f, 1e-2);
  Vector3 back = child->InverseTransformPoint(child->TransformPoint({3, 4, 0}));
  EXPECT_NEAR(back.x, 3, 1e-3);
  EXPECT_NEAR(back.y, 4, 1e-3);
  child->setLocalPosition({0, 0, 0});  // sets the anchored position accordingly
  // Local 0 is the root's pivot, and the child's anchor lies 360 to the left of it, so the
  // distance from the anchor is 0 - (-360) = 360.
  EXPECT_NEAR(child->anchoredPosition().x, 360, 1e-3);
}

}  // namespace
}  // namespace skiff
