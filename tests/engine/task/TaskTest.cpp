#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/task/Invoker.h"
#include "engine/task/Task.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

using TaskTest = test::EngineTest;

struct Flag {
  bool done = false;
  bool isDone() const { return done; }
};

Task Child(std::vector<std::string>& log) {
  log.push_back("child start");
  co_await NextFrame();
  log.push_back("child end");
}

Task Script(std::vector<std::string>& log, Flag& flag) {
  log.push_back("start " + std::to_string(Time::frameCount()));
  co_await NextFrame();
  log.push_back("next " + std::to_string(Time::frameCount()));
  co_await Seconds(0.5);
  log.push_back("seconds " + std::to_string(Time::frameCount()));
  co_await Child(log);
  log.push_back("after child " + std::to_string(Time::frameCount()));
  co_await flag;
  log.push_back("flag " + std::to_string(Time::frameCount()));
  co_await EndOfFrame();
  log.push_back("end of frame " + std::to_string(Time::frameCount()));
}

TEST_F(TaskTest, WaitsResumeInTheirFrames) {
  std::vector<std::string> log;
  Flag flag;
  SceneObject* owner = SceneObject::Create("owner");
  StartTask(owner, Script(log, flag));
  EXPECT_EQ(log, (std::vector<std::string>{"start 0"}));  // runs at once to the first wait
  Step(1, 0.1f);
  EXPECT_EQ(log.back(), "next 1");
  Step(4, 0.1f);  // 0.4 s since the wait began: not yet
  EXPECT_EQ(log.back(), "next 1");
  Step(1, 0.1f);
  EXPECT_EQ(log.back(), "child start");
  EXPECT_EQ(log[log.size() - 2], "seconds 6");
  Step(1, 0.1f);
  EXPECT_EQ(log.back(), "after child 7");
  Step(3, 0.1f);
  EXPECT_EQ(log.back(), "after child 7");
  flag.done = true;
  Step(1, 0.1f);
  EXPECT_EQ(log.back(), "end of frame 11");
  EXPECT_EQ(log[log.size() - 2], "flag 11");
  EXPECT_EQ(RunningTaskCount(), 0u);
}

Task Forever(int& ticks) {
  for (;;) {
    ++ticks;
    co_await NextFrame();
  }
}

TEST_F(TaskTest, ATaskDiesWithItsOwnerAndCanBeStopped) {
  int a = 0, b = 0;
  SceneObject* owner = SceneObject::Create("owner");
  StartTask(owner, Forever(a));
  TaskHandle h = StartTask(nullptr, Forever(b));
  Step(2);
  EXPECT_EQ(a, 3);
  Destroy(owner);
  Step(2);
  EXPECT_EQ(a, 3);  // marked destroyed: no more steps
  EXPECT_TRUE(h.running());
  h.Stop();
  Step();
  EXPECT_FALSE(h.running());
  EXPECT_EQ(b, 5);
}

Task Throws() {
  co_await NextFrame();
  throw std::runtime_error("boom");
}

TEST_F(TaskTest, AnErrorEndsOnlyThatTask) {
  int ticks = 0;
  StartTask(nullptr, Throws());
  StartTask(nullptr, Forever(ticks));
  Step(2);
  EXPECT_TRUE(mConsole->Contains("Task failed: boom"));
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(RunningTaskCount(), 1u);
}

TEST_F(TaskTest, RepeatingInvocationsRunAtOnceThenEveryInterval) {
  std::vector<double> at;
  SceneObject* owner = SceneObject::Create("owner");
  Engine::Instance()->System<Invoker>().Repeat(owner, 3.0, [&] { at.push_back(Time::time()); });
  ASSERT_EQ(at.size(), 1u);
  StepSeconds(7.05, 0.1f);
  ASSERT_EQ(at.size(), 3u);
  EXPECT_NEAR(at[1], 3.0, 0.051);
  EXPECT_NEAR(at[2], 6.0, 0.051);
  Engine::Instance()->System<Invoker>().CancelAll(owner);
  StepSeconds(3.0, 0.1f);
  EXPECT_EQ(at.size(), 3u);
  bool once = false;
  Engine::Instance()->System<Invoker>().Invoke(owner, 1.0, [&] { once = true; });
  Destroy(owner);
  StepSeconds(2.0, 0.1f);
  EXPECT_FALSE(once);  // owner gone first
}

}  // namespace
}  // namespace skiff
