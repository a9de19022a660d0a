/*
 * Checks that SetPosition moves the normalized scroll position along the one axis it is given and
 * leaves the other alone, and that an unknown axis moves nothing and logs a line naming the
 * object.
 */
#include "shell/ui/UIScrollRect.h"

#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "tests/support/EngineFixture.h"

namespace skiff::shell {
namespace {

using UIScrollRectTest = test::EngineTest;

TEST_F(UIScrollRectTest, SetsOneAxisAtOnceAndRefusesOthers) {
  SceneObject* o = SceneObject::Create("Scroll", nullptr, true);
  o->rectTransform()->setSizeDelta({100, 100});
  auto* s = o->AddComponent<UIScrollRect>();
  SceneObject* c = SceneObject::Create("Content", o->transform(), true);
  c->rectTransform()->setSizeDelta({300, 500});
  s->content = c->rectTransform();
  // The cases build on each other: x keeps its initial 0.5 until the third sets 0.25, and the
  // fourth leaves that in place while y goes to 0.75.
  struct Case {
    float value;
    int axis;
    Vector2 normalized;
  } cases[] = {{0, 1, {0.5f, 0}}, {1, 1, {0.5f, 1}}, {0.25f, 0, {0.25f, 1}}, {0.75f, 1, {0.25f, 0.75f}}};
  for (const Case& c : cases) {
    s->SetPosition(c.value, c.axis);
    EXPECT_NEAR(s->normalizedPosition().x, c.normalized.x, 1e-5);
    EXPECT_NEAR(s->normalizedPosition().y, c.normalized.y, 1e-5);
  }
  const Vector2 before = c->rectTransform()->anchoredPosition();
  s->SetPosition(0.5f, 2);
  EXPECT_EQ(c->rectTransform()->anchoredPosition(), before);
  EXPECT_TRUE(
      mConsole->Contains("UIScrollRect on Scroll: SetPosition axis 2 is neither 0 (horizontal) nor 1 (vertical)"));
}

}  // namespace
}  // namespace skiff::shell
