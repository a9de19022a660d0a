/*
 * Checks how a scrollbar places its handle and how a drag on the handle turns back into a value.
 * The handle is placed through its anchors, as fractions of the bar, so the first test reads
 * anchors rather than pixels. The values list records each notification, which separates silent
 * changes from reported ones.
 */
#include "engine/ui/Scrollbar.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

// A bar 200 x 20 at (100, 100) with a handle.
class ScrollbarTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SceneObject* canvas = SceneObject::Create("Canvas", nullptr, true);
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<GraphicRaycaster>();
    SceneObject* o = SceneObject::Create("Bar", canvas->transform(), true);
    RectTransform* rt = o->rectTransform();
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({0, 0});
    rt->setPivot({0, 0});
    rt->setSizeDelta({200, 20});
    rt->setAnchoredPosition({100, 100});
    o->AddComponent<Image>();
    SceneObject* h = SceneObject::Create("Handle", o->transform(), true);
    // With no size of its own, the handle covers exactly the span between its anchors.
    h->rectTransform()->setSizeDelta({0, 0});
    handle = h->rectTransform();
    bar = o->AddComponent<Scrollbar>();
    bar->handleRect = handle;
    bar->onValueChanged = [this](float v) { values.push_back(v); };
  }
  Scrollbar* bar = nullptr;
  RectTransform* handle = nullptr;
  std::vector<float> values;
};

TEST_F(ScrollbarTest, TheHandleFollowsValueSizeAndDirection) {
  // The handle starts at value * (1 - size) along the direction: 0.5 * 0.5 = 0.25 for the
  // bottom-to-top case. The two reversed directions measure from the far end, so value 0 with size
  // 0.1 lies at 0.9 to 1.
  struct Case {
    ScrollbarDirection direction;
    float value, size;
    Vector2 min, max;
  } cases[] = {
      {ScrollbarDirection::LeftToRight, 0, 0.25f, {0, 0}, {0.25f, 1}},
      {ScrollbarDirection::LeftToRight, 1, 0.25f, {0.75f, 0}, {1, 1}},
      {ScrollbarDirection::RightToLeft, 0, 0.5f, {0.5f, 0}, {1, 1}},
      {ScrollbarDirection::BottomToTop, 0.5f, 0.5f, {0, 0.25f}, {1, 0.75f}},
      {ScrollbarDirection::TopToBottom, 0, 0.1f, {0, 0.9f}, {1, 1}},
      {ScrollbarDirection::LeftToRight, 7, 3, {0, 0}, {1, 1}},  // both held within 0 ... 1
  };
  for (const Case& c : cases) {
    bar->direction = c.direction;
    bar->setSize(c.size);
    bar->SetValueWithoutNotify(c.value);
    // No Step comes first: the anchors must be right as soon as the setters return.
    EXPECT_NEAR(handle->anchorMin().x, c.min.x, 1e-5);
    EXPECT_NEAR(handle->anchorMin().y, c.min.y, 1e-5);
    EXPECT_NEAR(handle->anchorMax().x, c.max.x, 1e-5);
    EXPECT_NEAR(handle->anchorMax().y, c.max.y, 1e-5);
  }
  EXPECT_TRUE(values.empty());
  bar->setNumberOfSteps(3);
  // Three steps allow 0, 0.5 and 1, and 0.7 goes to the nearest. The listener hears the rounded
  // value, not the one passed in.
  bar->setValue(0.7f);
  EXPECT_FLOAT_EQ(bar->value(), 0.5f);
  EXPECT_EQ(values, (std::vector<float>{0.5f}));
}

TEST_F(ScrollbarTest, DraggingTheHandleMovesTheValue) {
  bar->setSize(0.5f);
  bar->SetValueWithoutNotify(0);
  Step();
  // Taken at its middle (x 150), moved 50 of the 100 it can travel.
  Engine::Instance()->System<InputSystem>().Drag({{150, 110}, {170, 110}, {200, 110}});
  Step(4);
  // The handle is half of 200 pixels, which leaves 100 to travel. Movement counts from the press
  // at 150, giving 50 / 100; counted from 170 it would be 0.3.
  EXPECT_NEAR(bar->value(), 0.5f, 1e-5);
  ASSERT_FALSE(values.empty());
  EXPECT_NEAR(values.back(), 0.5f, 1e-5);
}

}  // namespace
}  // namespace skiff
