/*
 * Checks a roller that spins a list of rows up to a result. Play fills the list with a first row,
 * random digits and the result, then moves the content until the result is in view and runs the
 * callback. The tests step time by hand around a spin that takes between 0.5 and 1.1 seconds, and
 * cover its end, a second Play midway, a list that cannot spin and a roller destroyed while
 * spinning.
 */
#include "shell/ui/UIScrollNumber.h"

#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "shell/ui/UILayoutHorizontal.h"
#include "shell/ui/UILayoutVertical.h"
#include "tests/support/EngineFixture.h"

namespace skiff::shell {
namespace {

// A roller one 50-unit row high: Viewport/Content (the list) and its
// template Viewport/Content/Render (a label).
class UIScrollNumberTest : public test::EngineTest {
 protected:
  // Builds the whole hierarchy before adding the roller, then steps once to start it. Each call
  // overwrites `scroll` and `layout`, so they belong to the latest roller.
  UIScrollNumber* Roller(bool vertical = true) {
    SceneObject* canvas = SceneObject::Create("Canvas", nullptr, true);
    canvas->AddComponent<Canvas>();
    SceneObject* o = SceneObject::Create("Roller", canvas->transform(), true);
    o->rectTransform()->setSizeDelta({50, 50});
    scroll = o->AddComponent<ScrollView>();
    // Lets the content stand at any offset without the view pulling it back.
    scroll->movementType = MovementType::Unrestricted;
    SceneObject* viewport = SceneObject::Create("Viewport", o->transform(), true);
    SceneObject* c = SceneObject::Create("Content", viewport->transform(), true);
    scroll->content = c->rectTransform();
    if (vertical) {
      // A cell as high as the roller shows one row at a time and puts row n at offset 50 * n.
      c->AddComponent<UILayoutVertical>()->cellHeight = 50;
    } else {
      c->AddComponent<UILayoutHorizontal>();
    }
    layout = c->GetComponent<UILayout>();
    SceneObject* render = SceneObject::Create("Render", c->transform(), true);
    render->AddComponent<Text>();
    render->SetActive(false);
    auto* roller = o->AddComponent<UIScrollNumber>();
    // A fixed seed makes the random digits the same on each run.
    roller->Seed(7);
    Step();
    return roller;
  }
  // The label of the view showing row `row` (0-based), or null.
  Text* Shown(int64_t row) const {
    // The list's views are pooled, so a row is found through the slot a view currently holds, and
    // an inactive view does not count as showing it.
    for (int k = 0; k < layout->poolSize(); ++k)
      if (layout->SlotOf(k) == row && layout->Item(k)->gameObject()->activeSelf())
        return layout->Item(k)->gameObject()->GetComponent<Text>();
    return nullptr;
  }

  ScrollView* scroll = nullptr;
  UILayout* layout = nullptr;
};

TEST_F(UIScrollNumberTest, ASpinEndsOnTheResultAtTheTop) {
  UIScrollNumber* roller = Roller();
  ASSERT_EQ(roller->rows(), (std::vector<std::string>{"-"}));
  ASSERT_NE(Shown(0), nullptr);
  EXPECT_EQ(Shown(0)->text, "-");
  int done = 0;
  roller->Play("7", [&] { ++done; });
  const std::vector<std::string> rows = roller->rows();
  // The default count gives 20 steps: the starting "-", 19 random digits and the result, 21 rows
  // in all.
  ASSERT_EQ(rows.size(), 21u);
  EXPECT_EQ(rows.front(), "-");
  EXPECT_EQ(rows.back(), "7");
  for (size_t i = 1; i < 20; ++i) EXPECT_TRUE(rows[i].size() == 1 && rows[i][0] >= '0' && rows[i][0] <= '9');
  StepSeconds(0.5);
  EXPECT_EQ(done, 0);
  StepSeconds(0.6);
  EXPECT_EQ(done, 1);
  // The result is row 20, so the content ends 50 * 20 = 1000 units up.
  EXPECT_FLOAT_EQ(layout->gameObject()->rectTransform()->anchoredPosition().y, 50 * 20);
  ASSERT_NE(Shown(20), nullptr);
  EXPECT_EQ(Shown(20)->text, "7");
  // The same seed draws the same digits.
  UILayout* list = layout;
  UIScrollNumber* twin = Roller();
  twin->Play("7", nullptr);
  EXPECT_EQ(twin->rows(), rows);
  roller->Clear();
  EXPECT_EQ(roller->rows(), (std::vector<std::string>{"-"}));
  EXPECT_EQ(list->DataCount(), 1);
  // Vertical scrolling by the user is off, which leaves the movement to the spin.
  EXPECT_FALSE(roller->gameObject()->GetComponent<ScrollView>()->vertical);
}

TEST_F(UIScrollNumberTest, CountBelowOneAndAPlayDuringASpin) {
  UIScrollNumber* roller = Roller();
  roller->count = 0;
  std::vector<std::string> log;
  roller->Play("3", [&] { log.push_back("first"); });
  // A count of 0 is treated as 1: the starting row, then the result, with no digits between.
  EXPECT_EQ(roller->rows(), (std::vector<std::string>{"-", "3"}));
  StepSeconds(0.3);
  // The running spin completes, with its callback, before the next starts.
  roller->count = 4;
  roller->Play("9", [&] { log.push_back("second"); });
  // Checked before any further step, so the first callback must have run inside the second Play.
  EXPECT_EQ(log, (std::vector<std::string>{"first"}));
  EXPECT_EQ(roller->rows().size(), 5u);
  StepSeconds(1.1);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
}

TEST_F(UIScrollNumberTest, WithoutAVerticalListTheRowsAreSetAndTheCallbackRunsAtOnce) {
  UIScrollNumber* roller = Roller(false);
  int done = 0;
  roller->Play("5", [&] { ++done; });
  // No time has been stepped since Play, so the callback ran inside the call.
  EXPECT_EQ(done, 1);
  EXPECT_EQ(roller->rows().size(), 21u);
  EXPECT_TRUE(mConsole->Contains("UIScrollNumber on Roller: the spin needs a UILayoutVertical on Viewport/Content"))
      << mConsole->Dump();
}

TEST_F(UIScrollNumberTest, ADestroyedRollerLeavesTheListAndItsSpin) {
  UIScrollNumber* roller = Roller();
  int done = 0;
  roller->Play("1", [&] { ++done; });
  Destroy(roller);
  // Runs well past the time a spin takes, so a callback still pending would have fired by now.
  StepSeconds(1.5);
  EXPECT_EQ(done, 0);
  // The list outlives the roller, so the hooks the roller set on it must be empty, or the list
  // would call into a destroyed object.
  EXPECT_FALSE(layout->onCreate);
  EXPECT_FALSE(layout->onUpdate);
}

}  // namespace
}  // namespace skiff::shell
