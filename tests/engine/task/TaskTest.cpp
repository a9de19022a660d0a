/*
 * Runs coroutine tasks and timed invocations on a stepped engine and checks the frame in which
 * each piece of work happens. The coroutines write to logs or counters owned by the test, which
 * calls Step to move time and then compares what was written. Since the coroutines hold
 * references, those locals must outlive any further resume. The last test leaves timing aside and
 * checks the order in which tweens, web requests, tasks and invocations run within a frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/net/WebRequestSystem.h"
#include "engine/task/Invoker.h"
#include "engine/task/Task.h"
#include "engine/task/TaskScheduler.h"
#include "engine/tween/TweenScheduler.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

using TaskTest = test::EngineTest;

// A task can co_await this object directly: it stays suspended while isDone() returns false and
// goes on in the first step after done is set. Script holds it by reference, so the change made by
// the test is seen.
struct Flag {
  bool done = false;
  bool isDone() const { return done; }
};

Task Child(std::vector<std::string>& log) {
  log.push_back("child start");
  co_await NextFrame();
  log.push_back("child end");
}

// Each entry carries the frame number at which the task resumed, so the log shows how long each
// kind of wait lasted.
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
  // The wait began at 0.1 s in frame 1, so 0.5 s is reached in frame 6. The awaited child starts
  // within that same resume, which is why "child start" already follows "seconds 6".
  Step(1, 0.1f);
  EXPECT_EQ(log.back(), "child start");
  EXPECT_EQ(log[log.size() - 2], "seconds 6");
  // The child ends in frame 7 and its caller goes on in that frame too; awaiting a child costs no
  // frame of its own.
  Step(1, 0.1f);
  EXPECT_EQ(log.back(), "after child 7");
  Step(3, 0.1f);
  EXPECT_EQ(log.back(), "after child 7");
  flag.done = true;
  // Both remaining waits finish in this one step: the flag is seen in frame 11, and the end of
  // that same frame resumes the task again.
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
  // Each counter is 1 as soon as its task starts, so two steps bring it to 3; two more take b to 5
  // while a stands still.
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

TEST_F(TaskTest, AFailingInvocationIsLoggedAndTheOthersRun) {
  Invoker& invoker = Engine::Instance()->System<Invoker>();
  int calls = 0;
  invoker.Invoke(nullptr, 0, [] { throw std::runtime_error("late"); });
  // An int is no std::exception and has no what() to log, so it takes the path with the fixed
  // text.
  invoker.Invoke(nullptr, 0, [] { throw 7; });
  invoker.Invoke(nullptr, 0, [&] { ++calls; });
  Step();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(mConsole->Contains("Invoked call failed: late")) << mConsole->Dump();
  EXPECT_TRUE(mConsole->Contains("Invoked call failed with an unknown error")) << mConsole->Dump();
}

TEST_F(TaskTest, RepeatingInvocationsRunAtOnceThenEveryInterval) {
  std::vector<double> at;
  SceneObject* owner = SceneObject::Create("owner");
  Engine::Instance()->System<Invoker>().Repeat(owner, 3.0, [&] { at.push_back(Time::time()); });
  ASSERT_EQ(at.size(), 1u);
  // The first call came at once, so 7.05 s adds those near 3 s and 6 s, and the next would be due
  // near 9 s. The 3 s stepped after CancelAll go past that point and would show a call that
  // survived.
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

Task EveryFrame(std::vector<std::string>& log) {
  for (;;) {
    co_await NextFrame();
    log.push_back("task");
  }
}

class Updater : public Behaviour {
 public:
  std::vector<std::string>* log = nullptr;
  void Update() override { log->push_back("update"); }
};

// After Update: tweens move, web requests are polled, tasks resume, then
// repeating invocations run, whichever system was created first.
TEST_F(TaskTest, AfterUpdateSystemsKeepTheirOrderWhateverCreatesThemFirst) {
  // Must start sorted: next_permutation ends at the last ordering, so only a sorted start visits
  // all 24.
  std::array<int, 4> created{0, 1, 2, 3};
  do {
    MakeEngine(TempOptions());
    Engine& e = *Engine::Instance();
    for (int which : created) {
      if (which == 0) e.System<TweenScheduler>();
      if (which == 1) e.System<WebRequestSystem>();
      if (which == 2) e.System<TaskScheduler>();
      if (which == 3) e.System<Invoker>();
    }
    SCOPED_TRACE(testing::PrintToString(created));
    ASSERT_EQ(e.HookNames(FramePhase::AfterUpdate),
              (std::vector<std::string>{"Tweens", "WebRequests", "Tasks", "Invocations"}));
  } while (std::next_permutation(created.begin(), created.end()));

  // The same order as seen from the systems' work within one frame.
  MakeEngine(TempOptions());
  std::vector<std::string> log;
  SceneObject* owner = SceneObject::Create("owner");
  Engine& e = *Engine::Instance();
  e.System<Invoker>().Repeat(owner, 1.0 / 120, [&] { log.push_back("invoke"); });
  StartTask(owner, EveryFrame(log));
  e.System<TweenScheduler>().Add(
      owner, 1, [] { return Vector4{}; }, [&](const Vector4&) { log.push_back("tween"); }, {1, 0, 0, 0}, 10);
  owner->AddComponent<Updater>()->log = &log;
  Step();
  // Drops what was logged while setting up, such as the invocation that Repeat runs at once, and
  // the whole first frame. The log then holds one complete frame.
  log.clear();
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"update", "tween", "task", "invoke"}));
  EXPECT_TRUE(mConsole->lines().empty()) << mConsole->Dump();
}

}  // namespace
}  // namespace skiff
