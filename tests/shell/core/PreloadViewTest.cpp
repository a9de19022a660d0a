/*
 * Drives the preload screen from raw data up to notifications and reads the result back from its
 * label and slider. Data set on a view is held until the view starts, then committed at once on
 * later assignments; Step runs the frame in which that start happens. The mediator sits on top and
 * turns progress and finish notifications into the same data assignment.
 */
#include <gtest/gtest.h>

#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "shell/core/AppFacade.h"
#include "shell/core/NotiConst.h"
#include "shell/core/PreloadMediator.h"
#include "shell/core/PreloadView.h"
#include "shell/core/PreloadViewData.h"
#include "tests/support/ShellFixture.h"

namespace skiff::shell {
namespace {

// Counts commits and keeps the last value shown. The any_cast throws for anything but a
// std::string, so tests must pass one explicitly and not a bare literal.
class CountingView : public BaseView {
 public:
  int commits = 0;
  std::string shown;
  void CommitData() override {
    ++commits;
    shown = std::any_cast<std::string>(mData);
  }
};

class PreloadViewTest : public test::ShellTest {
 protected:
  PreloadView* MakeView() {
    // The view comes from the prefab because Label and Fill look up its children by path.
    SceneObject* o = Instantiate(*Resources::Load("PreloadView"));
    return o ? o->GetComponent<PreloadView>() : nullptr;
  }
  std::string Label(PreloadView* v) { return v->FindChild<Text>("Progress/Text")->text; }
  float Fill(PreloadView* v) { return v->FindChild<Image>("Progress/Slider")->fillAmount(); }
};

TEST_F(PreloadViewTest, DataBeforeStartCommitsOnceAtStartThenAtOnce) {
  auto* v = SceneObject::Create("v")->AddComponent<CountingView>();
  v->setData(std::string("one"));
  v->setData(std::string("two"));
  v->setData(std::string("three"));
  EXPECT_EQ(v->commits, 0);
  Step();
  EXPECT_EQ(v->commits, 1);
  EXPECT_EQ(v->shown, "three");
  v->setData(std::string("four"));  // inside the assignment
  EXPECT_EQ(v->commits, 2);
  EXPECT_EQ(v->shown, "four");
}

TEST_F(PreloadViewTest, ShowsLabelPercentageAndFill) {
  PreloadView* v = MakeView();
  ASSERT_NE(v, nullptr);
  Step();
  // The percentage has no decimals: 0.333 shows as 33% while the slider keeps 0.333. A negative
  // progress means a plain message, so -1 gives the label without dots or percentage and an empty
  // slider.
  struct Case {
    std::string label;
    float progress;
    std::string text;
    float fill;
  } cases[] = {
      {"正在更新文件", 0.5f, "正在更新文件... 50%", 0.5f},
      {"Loading", 0, "Loading... 0%", 0},
      {"Loading", 1, "Loading... 100%", 1},
      {"Loading", 0.333f, "Loading... 33%", 0.333f},
      {"你的客户端版本过低, 请更新!", -1, "你的客户端版本过低, 请更新!", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    v->setData(PreloadViewData{c.label, c.progress});
    EXPECT_EQ(Label(v), c.text);
    EXPECT_FLOAT_EQ(Fill(v), c.fill);
  }
  // Data of another type is reported on the console instead of throwing out of setData.
  v->setData(std::string("not a report"));
  EXPECT_TRUE(mConsole->Contains("PreloadView: the data is not a PreloadViewData"));
}

TEST_F(PreloadViewTest, MediatorShowsProgressAndFinishAlike) {
  PreloadView* v = MakeView();
  AppFacade* app = AppFacade::Instance();
  app->RegisterMediator(std::make_unique<PreloadMediator>(v));
  // Sent before the view started: shown when it starts.
  app->SendNotification(NotiConst::UPDATE_PROGRESS, PreloadViewData{"first", 0.25f});
  Step();
  EXPECT_EQ(Label(v), "first... 25%");
  app->SendNotification(NotiConst::UPDATE_FINISH, PreloadViewData{"done", 1});
  EXPECT_EQ(Label(v), "done... 100%");
  // A name the mediator does not handle leaves the previous label in place.
  app->SendNotification("Other", PreloadViewData{"ignored", 1});
  EXPECT_EQ(Label(v), "done... 100%");
  EXPECT_EQ(v->FindChild<Text>("Progress/Missing"), nullptr);
  // The child exists but has no Image component, so the typed lookup gives null just as a missing
  // path does.
  EXPECT_EQ(v->FindChild("Progress/Text", "Image"), nullptr);
  EXPECT_NE(v->FindChild("Progress/Text", "Text"), nullptr);
}

}  // namespace
}  // namespace skiff::shell
