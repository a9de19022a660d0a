/*
 * Checks the easing curves as plain functions of progress, with no engine running. One test holds
 * the whole list of curves to common end points, the other compares chosen curves with values
 * worked out by hand.
 */
#include "engine/tween/Ease.h"

#include <cmath>

#include <gtest/gtest.h>

namespace skiff {
namespace {

// Kept by hand: a curve missing from this list is not covered by the end point test.
constexpr Ease ALL[] = {Ease::Linear,     Ease::InQuad,     Ease::OutQuad,      Ease::InOutQuad, Ease::InCubic,
                        Ease::OutCubic,   Ease::InOutCubic, Ease::InQuart,      Ease::OutQuart,  Ease::InOutQuart,
                        Ease::InQuint,    Ease::OutQuint,   Ease::InOutQuint,   Ease::InSine,    Ease::OutSine,
                        Ease::InOutSine,  Ease::InExpo,     Ease::OutExpo,      Ease::InOutExpo, Ease::InCirc,
                        Ease::OutCirc,    Ease::InOutCirc,  Ease::InBack,       Ease::OutBack,   Ease::InOutBack,
                        Ease::InElastic,  Ease::OutElastic, Ease::InOutElastic, Ease::InBounce,  Ease::OutBounce,
                        Ease::InOutBounce};

TEST(EaseTest, EveryCurveRunsFromZeroToOne) {
  for (Ease e : ALL) {
    SCOPED_TRACE(static_cast<int>(e));
    // The start may be off by 0.002, but the end must match to float precision, since a finished
    // tween rests on that value.
    EXPECT_NEAR(EaseValue(e, 0), 0, 2e-3);
    EXPECT_FLOAT_EQ(EaseValue(e, 1), 1);
    EXPECT_FLOAT_EQ(EaseValue(e, 1.5f), 1);  // past the end stays at the end
    EXPECT_TRUE(std::isfinite(EaseValue(e, 0.37f)));
  }
}

TEST(EaseTest, CurvesHaveTheirShape) {
  const float pi = 3.14159265f;
  // InOutCubic at 0.75 shows how the second half mirrors the first: 0.25 remains, doubled is 0.5,
  // cubed 0.125, halved 0.0625, giving 0.9375.
  struct Case {
    Ease ease;
    float t, value;
  } cases[] = {
      {Ease::Linear, 0.3f, 0.3f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutCubic, 0.75f, 1 - 0.5f * 0.125f},
      {Ease::InSine, 0.5f, 1 - std::cos(pi / 4)},
      {Ease::OutSine, 0.5f, std::sin(pi / 4)},
      {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::InOutBack, 0.5f, 0.5f},
  };
  for (const Case& c : cases) EXPECT_NEAR(EaseValue(c.ease, c.t), c.value, 1e-4) << static_cast<int>(c.ease);
  // Back overshoots the end before settling; its mirror dips below the start.
  float peak = 0, dip = 0;
  for (int i = 1; i < 100; ++i) {
    peak = std::max(peak, EaseValue(Ease::OutBack, i / 100.0f));
    dip = std::min(dip, EaseValue(Ease::InBack, i / 100.0f));
  }
  // A curve clamped to 0..1 would fail here with a peak of 1 and a dip of 0, so users of these two
  // must accept values outside that range.
  EXPECT_GT(peak, 1.05f);
  EXPECT_LT(dip, -0.05f);
}

}  // namespace
}  // namespace skiff
