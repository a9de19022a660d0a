/*
 * Queues jobs on SerialLane objects that share a WorkQueue and checks that each lane runs its jobs
 * singly and in order. Gates hold a job at a known point, so that closing the lane, shutting down
 * the queue or waiting on it happens while that job is certainly running. Results are read from
 * futures, or from completions that arrive while the main thread steps.
 */
#include "engine/thread/SerialLane.h"

#include <atomic>
#include <memory>
#include <numeric>
#include <thread>

#include <gtest/gtest.h>

#include "tests/engine/thread/ThreadTestSupport.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {
using test::Gate;
using test::UntilCancelled;

class SerialLaneTest : public test::EngineTest {
 protected:
  WorkQueue& Queue() { return mEngine->System<WorkQueue>(); }
};

TEST_F(SerialLaneTest, OneJobAtATimeInQueueOrderAndCompletionsInThatOrder) {
  WorkQueue& q = Queue();
  SerialLane lane(q), other(q);
  constexpr int N = 200;
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  std::vector<int> ran, completed, otherRan;  // ran: the lane's own order keeps it unshared
  for (int i = 0; i < N; ++i) {
    lane.SubmitThen(
        [&, i] {
          // A nonzero count on entry means another job of this lane is still between the two
          // changes of the counter.
          if (inside++ != 0) overlapped = true;
          ran.push_back(i);
          --inside;
          return i;
        },
        [&](JobResult<int> r) { completed.push_back(r.value.value_or(-1)); });
    other.Submit([&, i] { otherRan.push_back(i); });  // a second lane runs beside it
  }
  // Completions run on the main thread while it steps, so it has to keep stepping here rather than
  // block. A job that ended without a value would leave -1 in the list and fail the comparison.
  ASSERT_TRUE(StepUntil([&] { return completed.size() == size_t{N}; }));
  other.Wait();
  std::vector<int> all(N);
  std::iota(all.begin(), all.end(), 0);
  EXPECT_EQ(ran, all);
  EXPECT_EQ(completed, all);
  EXPECT_EQ(otherRan, all);
  EXPECT_FALSE(overlapped);
}

TEST_F(SerialLaneTest, CloseCancelsTheJobInHandQueuedJobsSeeItLaterOnesAreRefused) {
  WorkQueue& q = Queue();
  SerialLane lane(q);
  Gate started;
  auto inHand = lane.Submit([&](const CancelToken& t) {
    started.Open();
    UntilCancelled(t);
  });
  // This job still runs after Close, but with a cancelled token. It returns normally instead of
  // throwing, so its value 1 is kept, while the job submitted after Close ends Cancelled without a
  // value.
  auto queued = lane.Submit([](const CancelToken& t) { return t.cancelled() ? 1 : 2; });
  ASSERT_TRUE(started.Wait());
  lane.Close();
  auto late = lane.Submit([] { return 3; });
  lane.Wait();
  EXPECT_EQ(inHand.Wait().status, JobStatus::Cancelled);
  EXPECT_EQ(queued.Wait().value.value_or(0), 1);
  EXPECT_EQ(late.Wait().status, JobStatus::Cancelled);
  EXPECT_FALSE(q.NewToken().cancelled());  // the lane's token only
}

TEST_F(SerialLaneTest, WaitRunsTheQueueItselfWhenEveryWorkerIsBusy) {
  WorkQueue q(1u);
  Gate hold, started;
  auto blocker = q.Submit([&] {
    started.Open();
    return hold.Wait();
  });
  // The only worker is now held by the blocker, so the lane's jobs can run nowhere but in the
  // thread that calls Wait.
  ASSERT_TRUE(started.Wait());
  SerialLane lane(q);
  std::vector<std::thread::id> where;
  for (int i = 0; i < 3; ++i) lane.Submit([&] { where.push_back(std::this_thread::get_id()); });
  lane.Wait();
  EXPECT_EQ(where, std::vector<std::thread::id>(3, std::this_thread::get_id()));
  // The blocker uses both gates by reference, so it has to finish before they go out of scope. A
  // false result would mean that its wait timed out.
  hold.Open();
  EXPECT_TRUE(blocker.Wait().value.value_or(false));
}

TEST_F(SerialLaneTest, QueuedJobsEndCancelledWhenTheQueueShutsDown) {
  auto q = std::make_unique<WorkQueue>(1u);
  Gate started;
  q->Submit([&](const CancelToken& t) {
    started.Open();
    UntilCancelled(t);
  });
  ASSERT_TRUE(started.Wait());
  SerialLane lane(*q);
  auto queued = lane.Submit([] { return 1; });
  // The running job ends through its token; the queued one never got the worker, yet its future
  // must still be settled or Wait would hang.
  q->Shutdown();
  EXPECT_EQ(queued.Wait().status, JobStatus::Cancelled);
  lane.Wait();  // nothing is left to wait for
  EXPECT_EQ(lane.Submit([] { return 2; }).Wait().status, JobStatus::Cancelled);
}

}  // namespace
}  // namespace skiff
