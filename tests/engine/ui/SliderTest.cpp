/*
 * Taps, drags and setter calls move a slider, and the tests check its value, its events and the
 * anchors it gives to its fill and handle. A listener added when the slider is made appends each
 * reported value to one vector, which is compared as a sequence and cleared between phases.
 * Settings carry over from line to line, so the order of calls matters.
 */
#include "engine/ui/Slider.h"

#include <cmath>
#include <limits>

#include "tests/engine/ui/ControlsFixture.h"

namespace skiff {
namespace {

class SliderTest : public test::ControlsTest {
 protected:
  // A 200 x 200 slider centred at (300, 300): its rect spans 200 ... 400
  // on both axes; fill and handle are its children.
  Slider* MakeSlider() {
    auto* s = MakeControl<Slider>("Volume", {300, 300}, {200, 200});
    auto child = [&](const char* name) {
      SceneObject* o = SceneObject::Create(name, s->transform(), true);
      o->rectTransform()->setSizeDelta({0, 0});
      return o->rectTransform();
    };
    s->fillRect = child("Fill");
    s->handleRect = child("Handle");
    s->onValueChanged.AddListener([this](float v) { values.push_back(v); });
    return s;
  }
  std::vector<float> values;
};

TEST_F(SliderTest, ATapSetsTheValueFromWhereItLandsInEachDirection) {
  Slider* s = MakeSlider();
  s->setMinValue(10);
  s->setMaxValue(20);
  // With the minimum at 10 and the maximum still 1, the value lands on 1; a maximum of 20 then
  // lifts it to 10.
  EXPECT_EQ(values, (std::vector<float>{1, 10})) << "the value kept within each new range";
  values.clear();
  struct Case {
    SliderDirection dir;
    Vector2 at;
    float value;
    Vector2 fillMin, fillMax, handle;  // anchors
  } cases[] = {
      {SliderDirection::LeftToRight, {250, 390}, 12.5f, {0, 0}, {0.25f, 0}, {0.25f, 0}},
      {SliderDirection::RightToLeft, {250, 390}, 17.5f, {0.25f, 0}, {1, 0}, {0.25f, 0}},
      {SliderDirection::BottomToTop, {390, 380}, 19, {0, 0}, {0, 0.9f}, {0, 0.9f}},
      {SliderDirection::TopToBottom, {390, 380}, 11, {0, 0.9f}, {0, 1}, {0, 0.9f}},
  };
  for (const Case& c : cases) {
    s->setDirection(c.dir);
    // The checks below add x and y, so an anchor left over from the other axis would count too.
    s->fillRect->setAnchorMin({0, 0});
    s->fillRect->setAnchorMax({0, 0});
    s->handleRect->setAnchorMin({0, 0});
    s->handleRect->setAnchorMax({0, 0});
    // x = 250 is 0.25 along the rect: 10 + 0.25 * 10 = 12.5, or 17.5 from the right. y = 380 is
    // 0.9 up: 19, or 11 from the top.
    Tap(c.at);
    const int d = static_cast<int>(c.dir);
    EXPECT_FLOAT_EQ(s->value(), c.value) << d;
    EXPECT_NEAR(s->fillRect->anchorMin().x + s->fillRect->anchorMin().y, c.fillMin.x + c.fillMin.y, 1e-5) << d;
    EXPECT_NEAR(s->fillRect->anchorMax().x + s->fillRect->anchorMax().y, c.fillMax.x + c.fillMax.y, 1e-5) << d;
    EXPECT_NEAR(s->handleRect->anchorMin().x + s->handleRect->anchorMin().y, c.handle.x + c.handle.y, 1e-5) << d;
  }
  EXPECT_EQ(values, (std::vector<float>{12.5f, 17.5f, 19, 11}));
}

TEST_F(SliderTest, ADragFollowsThePointerWithinTheRangeAndWholeNumbersRound) {
  Slider* s = MakeSlider();
  s->setMaxValue(10);
  s->setWholeNumbers(true);
  In().Drag({{300, 300}, {320, 300}, {364, 300}, {500, 300}, {100, 300}});
  Step(6);
  // The press at 5, then 6, 8.2 -> 8, past the end 10, before the start 0.
  EXPECT_EQ(values, (std::vector<float>{5, 6, 8, 10, 0}));
  values.clear();
  s->setValue(3.4f);
  s->setValue(3.2f);  // still 3: no event
  s->setValue(std::numeric_limits<float>::quiet_NaN());
  s->setValue(99);
  s->SetValueWithoutNotify(7);
  EXPECT_EQ(values, (std::vector<float>{3, 10}));
  EXPECT_EQ(s->value(), 7);
  EXPECT_FLOAT_EQ(s->normalizedValue(), 0.7f);
  // Shrinking the range clamps the value and reports it.
  s->setMaxValue(5);
  EXPECT_EQ(s->value(), 5);
  EXPECT_EQ(values.back(), 5);
  // A range holding no whole number keeps values as they are.
  s->setMinValue(5.2f);
  s->setMaxValue(5.6f);
  // Whole numbers are still on, but rounding to 6 would leave the range 5.2 ... 5.6.
  s->setValue(5.5f);
  EXPECT_FLOAT_EQ(s->value(), 5.5f);
  // Not interactable: taps change nothing.
  s->setInteractable(false);
  // A slider that reacted would go to 5.2 + 0.05 * 0.4 = 5.22.
  Tap({210, 300});
  EXPECT_FLOAT_EQ(s->value(), 5.5f);
}

}  // namespace
}  // namespace skiff
