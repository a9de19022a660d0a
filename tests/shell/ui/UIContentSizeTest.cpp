/*
 * Checks a widget that sizes a target rect from the rects scripts hand it with AddRect. Scripts
 * reach it through the global `s`, one Step lets it start, and later `s:Caculate()` calls redo the
 * sizing with whatever fields were changed in between. The C++ side then reads sizeDelta from the
 * target.
 */
#include "shell/ui/UIContentSize.h"

#include "tests/shell/ui/ListenerFixture.h"

namespace skiff::shell {
namespace {

class UIContentSizeTest : public test::ListenerTest {
 protected:
  RectTransform* Rect(const std::string& name, Vector2 size, Transform* parent = nullptr) {
    SceneObject* o = SceneObject::Create(name, parent, true);
    o->rectTransform()->setSizeDelta(size);
    return o->rectTransform();
  }
};

TEST_F(UIContentSizeTest, ThePanelTakesTheSumOfItsActiveChildren) {
  RectTransform* panel = Rect("Panel", {50, 10});
  for (auto [name, size] : {std::pair{"A", Vector2(30, 40)},
                            {"B", Vector2(20, 80)},
                            {"Hidden", Vector2(500, 500)},
                            {"Gone", Vector2(700, 700)}})
    Rect(name, size, panel->transform());
  ASSERT_TRUE(Run(R"(
    s = SceneObject.Find("Panel"):AddComponent(UIContentSize)
    s.targetRect = SceneObject.Find("Panel"):GetComponent(RectTransform)
    for _, n in ipairs({"A", "B", "Hidden", "Gone"}) do s:AddRect(SceneObject.Find(n):GetComponent(RectTransform)) end
  )"));
  // Switched off after AddRect took it, so activity is looked at when the size is worked out, not
  // when the rect is added.
  SceneObject::Find("Hidden")->SetActive(false);
  DestroyImmediate(SceneObject::Find("Gone"));  // counts as inactive
  Step();
  // The cases share one widget, so settings carry over from row to row. Heights give 40 + 80 = 120
  // and widths 30 + 20 = 50, so widthOffset 2 makes 52, and the next pass gives 52 again rather
  // than 54. The last row keeps 52 because the width is no longer written.
  struct Case {
    const char* setup;
    Vector2 size;
  } cases[] = {
      {"", {50, 120}},                                                           // the height only
      {"s.heigthOffset = 5", {50, 125}},                                         //
      {"s.elideWidth = true; s.widthOffset = 2", {52, 125}},                     // the width too
      {"s.elideFirst = true; s.firstHight = 300", {52, 300}},                    // at least firstHight
      {"s.firstHight = 100", {52, 125}},                                         // the sum is more
      {"s:Resetting(); s.elideWidth = false; s.elideFirst = false", {52, 120}},  // offsets gone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup);
    ASSERT_TRUE(Run(std::string(c.setup) + "\ns:Caculate()"));
    EXPECT_EQ(panel->sizeDelta(), c.size);
  }
}

TEST_F(UIContentSizeTest, WithoutATargetItSaysSoAndSizesNothing) {
  RectTransform* child = Rect("Child", {10, 10});
  ASSERT_TRUE(Run(R"(
    s = SceneObject.Create("Sizer"):AddComponent(UIContentSize)
    s:AddRect(SceneObject.Find("Child"):GetComponent(RectTransform))
  )"));
  Step();
  EXPECT_EQ(mConsole->Count("Parent Is Null"), 1);
  ASSERT_TRUE(Run("s:Caculate()"));
  EXPECT_EQ(child->sizeDelta(), Vector2(10, 10));
  // A target set later is used; Resetting goes back to none.
  RectTransform* late = Rect("Late", {1, 1});
  ASSERT_TRUE(Run("s.targetRect = SceneObject.Find('Late'):GetComponent(RectTransform); s:Caculate()"));
  // Without elideWidth only the height is written: the width stays 1 and the height is the child's
  // 10.
  EXPECT_EQ(late->sizeDelta(), Vector2(1, 10));
  ASSERT_TRUE(Run("s:Resetting(); assert(s.targetRect == nil)"));
}

}  // namespace
}  // namespace skiff::shell
