/*
 * Starts long-running service threads from a WorkQueue and checks how they post to the main
 * thread, stop and fail. Stopping cancels the service's token, calls the wake function if one was
 * given, and joins the thread. After Stop the test can therefore read what the body left behind,
 * while posted calls and failure messages still need a Step to arrive.
 */
#include "engine/thread/ServiceThread.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "engine/thread/WorkQueue.h"
#include "tests/engine/thread/ThreadTestSupport.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {
using test::BOUND;

class ServiceThreadTest : public test::EngineTest {
 protected:
  WorkQueue& Queue() { return mEngine->System<WorkQueue>(); }
};

// A body that blocks on something other than its token, as an I/O loop
// does: only `wake` gets it going again.
struct Blocker {
  std::mutex lock;
  std::condition_variable cv;
  bool woken = false;
  std::atomic<bool> sawCancel{false};
  std::atomic<bool> returned{false};
  void Body(const CancelToken& token) {
    std::unique_lock guard(lock);
    // The predicate covers a wake that comes before the wait begins, and spurious ones. After a
    // time-out the body goes on as well, so sawCancel tells whether the token was already
    // cancelled when it resumed.
    cv.wait_for(guard, BOUND, [&] { return woken; });
    sawCancel = token.cancelled();
    returned = true;
  }
  void Wake() {
    {
      // woken changes under the lock, so the change cannot fall between the body's check of it and
      // its going to sleep, where the notification would be lost.
      std::lock_guard guard(lock);
      woken = true;
    }
    cv.notify_all();
  }
};

TEST_F(ServiceThreadTest, PostsReachTheMainThreadInOrderAndStopWakesTheBody) {
  WorkQueue& q = Queue();
  Blocker blocker;
  std::vector<int> got;
  test::Gate posted;
  ServiceThread service = q.StartService(
      [&](const CancelToken& token) {
        for (int i = 0; i < 100; ++i) q.Post([&got, i] { got.push_back(i); });
        posted.Open();
        blocker.Body(token);
      },
      [&] { blocker.Wake(); });
  // All 100 posts are queued once the gate opens, so a single Step has to deliver every one of
  // them while the body still blocks.
  ASSERT_TRUE(posted.Wait());
  EXPECT_TRUE(service.running());
  Step();
  ASSERT_EQ(got.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(got[i], i);

  service.Stop();
  EXPECT_FALSE(service.running());
  EXPECT_TRUE(blocker.returned);
  EXPECT_TRUE(blocker.sawCancel);
  service.Stop();  // again: nothing
}

TEST_F(ServiceThreadTest, EngineTeardownStopsServicesLeftRunning) {
  // Declared before the service handle and so destroyed after it: the body and the wake function
  // both use it by reference.
  Blocker blocker;
  ServiceThread service = Queue().StartService([&](const CancelToken& t) { blocker.Body(t); }, [&] { blocker.Wake(); });
  mEngine.reset();  // must not wait for the body's own time-out
  EXPECT_TRUE(blocker.returned);
  EXPECT_TRUE(blocker.sawCancel);
  EXPECT_FALSE(service.running());
}

TEST_F(ServiceThreadTest, FailuresAreLoggedOnTheMainThreadAndNothingStartsAfterShutdown) {
  WorkQueue& q = Queue();
  ServiceThread failing = q.StartService([](const CancelToken&) { throw std::runtime_error("socket gone"); });
  ServiceThread cancelled = q.StartService([](const CancelToken& t) { test::UntilCancelled(t); });
  // Without the join, Step could run before the thread had thrown, and the message would not be
  // there yet.
  failing.Stop();  // joins: the failure is in the mailbox now
  Step();
  EXPECT_TRUE(mConsole->Contains("Service failed: socket gone"));
  cancelled.Stop();
  Step();
  EXPECT_EQ(mConsole->lines().size(), 1u) << "a body that gives up on its token is no failure";

  // After shutdown StartService still returns a handle, but one that is not running, and the body
  // is never called.
  q.Shutdown();
  std::atomic<bool> ran{false};
  ServiceThread late = q.StartService([&](const CancelToken&) { ran = true; });
  EXPECT_FALSE(late.running());
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace skiff
