#include "shell/native/TimerManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/SceneObject.h"
#include "shell/core/AppFacade.h"
#include "shell/core/NotiConst.h"
#include "tests/support/ShellFixture.h"

namespace skiff::shell {
namespace {

class TimerManagerTest : public test::ShellTest {
 protected:
  void SetUp() override {
    test::ShellTest::SetUp();
    DestroyImmediate(SceneObject::Find("Main"));
    AppFacade* app = AppFacade::Instance();
    app->RemoveCommand(NotiConst::SPLASH);
    app->Startup(SceneObject::Create("Managers"));
    timer = app->AddManager<TimerManager>();
  }
  std::shared_ptr<TimerInfo> Entry(const std::string& name) {
    return std::make_shared<TimerInfo>([this, name] { calls += name; });
  }
  TimerManager* timer = nullptr;
  std::string calls;
};

TEST_F(TimerManagerTest, PassesRunInOrderOncePerIntervalOfGameTime) {
  auto a = Entry("a"), b = Entry("b");
  timer->AddTimerEvent(a);
  timer->AddTimerEvent(b);
  timer->AddTimerEvent(a);  // already there
  Step();                   // started: the first pass runs at once
  EXPECT_EQ(timer->Interval(), 1.0f);
  EXPECT_EQ(calls, "ab");
  StepSeconds(2.5);
  EXPECT_EQ(calls, "ababab");
  EXPECT_EQ(a->tick, 3);
  timer->StopTimer();
  StepSeconds(2);
  EXPECT_EQ(calls, "ababab");
  timer->setInterval(0.1f);  // stored only
  StepSeconds(1);
  EXPECT_EQ(calls, "ababab");
}

TEST_F(TimerManagerTest, PausedAndRemovedEntries) {
  auto a = Entry("a"), b = Entry("b"), c = Entry("c");
  for (auto& e : {a, b, c}) timer->AddTimerEvent(e);
  timer->StopTimerEvent(b);
  timer->ResumeTimerEvent(b);  // cancels removal only: still paused
  timer->RemoveTimerEvent(c);
  timer->Run();
  EXPECT_EQ(calls, "a");
  EXPECT_EQ(b->tick, 0);
  ASSERT_EQ(timer->entries().size(), 2u);

  // A removal cancelled before the pass ends keeps the entry.
  timer->RemoveTimerEvent(a);
  timer->ResumeTimerEvent(a);
  timer->Run();
  EXPECT_EQ(calls, "aa");

  // Entries removed or added by a callback: the pass finishes, removals at its end.
  auto late = Entry("L");
  auto self = std::make_shared<TimerInfo>();
  self->callback = [&] {
    calls += "s";
    timer->RemoveTimerEvent(self);
    timer->AddTimerEvent(late);
  };
  timer->AddTimerEvent(self);
  timer->Run();
  EXPECT_EQ(calls, "aaas");
  timer->Run();
  EXPECT_EQ(calls, "aaasaL");
  self->callback = nullptr;  // breaks the cycle
}

}  // namespace
}  // namespace skiff::shell
