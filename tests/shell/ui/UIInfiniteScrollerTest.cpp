#include "shell/ui/UIInfiniteScroller.h"

#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "tests/support/EngineFixture.h"

namespace skiff::shell {
namespace {

using UIInfiniteScrollerTest = test::EngineTest;

TEST_F(UIInfiniteScrollerTest, MovesAtItsSpeedAndWrapsByWholeSizesBothWays) {
  struct Case {
    Vector2 speed, size;
    double seconds;
    Vector2 at;
  } cases[] = {
      {{50, 0}, {200, 100}, 1, {-50, 0}},       // 50 a second to the left
      {{50, 0}, {200, 100}, 4, {-200, 0}},      // at -200: not past it yet
      {{50, 0}, {200, 100}, 4.5, {-25, 0}},     // past -200: back by 200
      {{0, 50}, {200, 100}, 2.5, {0, 25}},      // upwards wraps too
      {{0, -50}, {200, 100}, 2.5, {0, -25}},    // downwards
      {{-60, 0}, {200, 100}, 4, {40, 0}},       // to the right
      {{5000, 0}, {200, 100}, 0.5, {-100, 0}},  // many sizes in one frame
      {{50, 50}, {0, 0}, 10, {-500, 500}},      // size 0 never wraps
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    SceneObject* o = SceneObject::Create("Back", nullptr, true);
    o->rectTransform()->setSizeDelta(c.size);
    auto* s = o->AddComponent<UIInfiniteScroller>();
    s->speed = c.speed;
    Step(1, 0);  // starts, measures its size
    StepSeconds(c.seconds, 0.1f);
    EXPECT_NEAR(o->rectTransform()->anchoredPosition().x, c.at.x, 0.01);
    EXPECT_NEAR(o->rectTransform()->anchoredPosition().y, c.at.y, 0.01);
    Destroy(o);
  }
}

TEST_F(UIInfiniteScrollerTest, StopHoldsItPlayGoesOn) {
  SceneObject* o = SceneObject::Create("Back", nullptr, true);
  auto* s = o->AddComponent<UIInfiniteScroller>();
  s->speed = {10, 0};
  Step(1, 0);
  s->Stop();
  StepSeconds(1, 0.1f);
  EXPECT_FLOAT_EQ(o->rectTransform()->anchoredPosition().x, 0);
  s->Play();
  StepSeconds(1, 0.1f);
  EXPECT_NEAR(o->rectTransform()->anchoredPosition().x, -10, 0.01);
}

}  // namespace
}  // namespace skiff::shell
