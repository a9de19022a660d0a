/*
 * Exercises the WorkQueue thread pool: jobs run on its workers, while completions and posted calls
 * wait in a mailbox that the main thread drains in Step. Futures can be waited on without
 * stepping, but completions cannot arrive that way. Most tests use the engine's queue; those that
 * need exactly one worker, or a shutdown of their own, build one. Gates make sure a job is running
 * before it is cancelled, and a shared pointer's use count shows whether dropped work was really
 * released.
 */
#include "engine/thread/WorkQueue.h"

#include <sched.h>

#include <atomic>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "engine/core/Cpus.h"
#include "engine/thread/Channel.h"
#include "tests/engine/thread/ThreadTestSupport.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {
using test::BOUND;
using test::Gate;
using test::UntilCancelled;

class WorkQueueTest : public test::EngineTest {
 protected:
  WorkQueue& Queue() { return mEngine->System<WorkQueue>(); }
};

TEST_F(WorkQueueTest, OneWorkerPerUsableProcessorAllRunningAtOnce) {
  WorkQueue& q = Queue();
  ASSERT_EQ(q.workers(), UsableCpus());
  // Each job waits for all the others: only a full pool lets them meet.
  const unsigned n = q.workers();
  std::mutex lock;
  std::condition_variable arrivedCv;
  unsigned arrived = 0;
  std::vector<JobFuture<bool>> jobs;
  for (unsigned i = 0; i < n; ++i)
    jobs.push_back(q.Submit([&] {
      std::unique_lock guard(lock);
      ++arrived;
      arrivedCv.notify_all();
      // With fewer than n jobs running at once the count never reaches n in time, and the jobs
      // that waited in vain return false after BOUND.
      return arrivedCv.wait_for(guard, BOUND, [&] { return arrived == n; });
    }));
  for (auto& j : jobs) EXPECT_TRUE(j.Wait().value.value_or(false));

  // A process pinned to one processor gets one worker.
  cpu_set_t saved;
  ASSERT_EQ(sched_getaffinity(0, sizeof(saved), &saved), 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  // Takes the first processor this process may use, since processor 0 need not be among them.
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &saved)) {
      CPU_SET(c, &one);
      break;
    }
  ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
  // The engine is built while the mask is narrow, because the pool takes its size from the
  // processors usable at that time. Queue() is asked again, as q belongs to the previous engine.
  MakeEngine(TempOptions());
  const unsigned pinned = Queue().workers();
  // The pinned engine goes before the mask is restored, and the result is checked after that, so
  // later tests do not run on one processor.
  mEngine.reset();
  ASSERT_EQ(sched_setaffinity(0, sizeof(saved), &saved), 0);
  EXPECT_EQ(pinned, 1u);
}

TEST_F(WorkQueueTest, PostsReachTheMainThreadInThePlatformPhaseInPostOrder) {
  WorkQueue& q = Queue();
  const auto mainThread = std::this_thread::get_id();
  constexpr int PRODUCERS = 8, EACH = 300;
  std::vector<std::pair<int, int>> got;  // (producer, index); main thread only
  bool offMain = false;
  auto post = [&](int p, int i) {
    // p and i are copied because post returns long before the call runs; the references lead to
    // locals of the test, which live until then.
    q.Post([&, p, i] {
      offMain |= std::this_thread::get_id() != mainThread;
      got.emplace_back(p, i);
    });
  };
  std::vector<JobFuture<void>> producers;
  for (int p = 0; p < PRODUCERS; ++p)
    producers.push_back(q.Submit([&, p] {
      for (int i = 0; i < EACH; ++i) post(p, i);
    }));
  // A thread of no pool posts too.
  std::thread outsider([&] {
    for (int i = 0; i < EACH; ++i) post(PRODUCERS, i);
  });
  for (auto& p : producers) p.Wait();
  outsider.join();
  EXPECT_TRUE(got.empty());  // nothing runs before the frame drains the box

  // This marker runs in a later phase of the same frame. As the last entry it proves that every
  // post was delivered ahead of it: 9 producers of 300 posts and the marker make 2701 entries.
  mEngine->AddHook(FramePhase::AfterUpdate, [&] { got.emplace_back(-1, -1); });
  Step();
  ASSERT_EQ(got.size(), size_t{(PRODUCERS + 1) * EACH + 1});
  EXPECT_EQ(got.back(), std::make_pair(-1, -1));  // all of it before Update
  std::vector<int> next(PRODUCERS + 1, 0);
  // Leaves out the marker at the end. Producers may interleave freely, but the indices of each one
  // have to count up from 0 without a gap.
  for (size_t k = 0; k + 1 < got.size(); ++k) {
    auto [p, i] = got[k];
    ASSERT_EQ(i, next[p]) << "producer " << p;
    ++next[p];
  }
  EXPECT_FALSE(offMain);
}

TEST_F(WorkQueueTest, AJobsOutcomeReachesItsCompletionAndItsFuture) {
  WorkQueue& q = Queue();
  struct Case {
    const char* label;
    std::function<int()> job;
    JobStatus status;
    int value;
    std::string error;
  };
  const Case cases[] = {
      {"value", [] { return 7; }, JobStatus::Done, 7, ""},
      {"exception", []() -> int { throw std::runtime_error("boom"); }, JobStatus::Failed, 0, "boom"},
      {"not an exception", []() -> int { throw 42; }, JobStatus::Failed, 0, "unknown exception"},
      {"gave up", []() -> int { throw JobCancelled(); }, JobStatus::Cancelled, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::optional<JobResult<int>> completed;
    // The same job goes in twice, once with a completion and once with a future, since both routes
    // have to report the same outcome.
    q.SubmitThen(c.job, [&](JobResult<int> r) { completed = std::move(r); });
    auto future = q.Submit(c.job);
    const JobResult<int>& viaFuture = future.Wait();
    // Waiting on the future does not deliver the other job's completion; only stepping the main
    // thread does.
    ASSERT_TRUE(StepUntil([&] { return completed.has_value(); }));
    // as_const gives both pointers the same const type, which the braced list needs in order to
    // deduce its element type.
    for (const JobResult<int>* r : {&std::as_const(*completed), &viaFuture}) {
      EXPECT_EQ(r->status, c.status);
      EXPECT_EQ(r->error, c.error);
      EXPECT_EQ(r->value.value_or(0), c.value);
    }
  }
  // A completion that throws is logged; the next one still runs.
  bool ran = false;
  q.Post([] { throw std::runtime_error("bad completion"); });
  q.Post([&] { ran = true; });
  // Safe to clear after posting, as neither call runs before Step; just the message of the failing
  // completion should remain.
  mConsole->Clear();
  Step();
  EXPECT_TRUE(ran);
  ASSERT_EQ(mConsole->lines().size(), 1u);
  EXPECT_EQ(mConsole->lines()[0].level, LogLevel::Error);
  EXPECT_EQ(mConsole->lines()[0].text, "Completion failed: bad completion");
}

TEST_F(WorkQueueTest, CancellingATokenEndsTheLongJobsThatCheckIt) {
  WorkQueue& q = Queue();
  const CancelToken parent = q.NewToken();
  const CancelToken child = parent.Child();
  Gate started;
  auto job = q.Submit(
      [&](const CancelToken& t) {
        started.Open();
        UntilCancelled(t);
        // Reached only if the cancel never comes and UntilCancelled times out; the status would
        // then be Done.
        return 1;
      },
      child);
  ASSERT_TRUE(started.Wait());
  EXPECT_FALSE(job.ready());
  // The job holds the child token, so this also checks that a cancel passes from parent to child.
  parent.Cancel();
  EXPECT_EQ(job.Wait().status, JobStatus::Cancelled);
  const CancelToken other = q.NewToken().Child();
  other.Cancel();
  EXPECT_FALSE(q.NewToken().cancelled());  // cancelling runs down the chain only
}

TEST_F(WorkQueueTest, ShutdownDropsPendingWorkAndKeepsNothingItCarried) {
  auto q = std::make_unique<WorkQueue>(1u);
  auto witness = std::make_shared<int>(0);  // carried by every job and completion
  Gate started;
  auto running = q->Submit([&started, witness](const CancelToken& t) {
    started.Open();
    UntilCancelled(t);
  });
  // With the single worker occupied, everything submitted from here on stays queued until the
  // shutdown.
  ASSERT_TRUE(started.Wait());
  std::atomic<int> ran{0};
  int delivered = 0;
  std::vector<JobFuture<int>> pending;
  for (int i = 0; i < 5; ++i) {
    pending.push_back(q->Submit([witness, &ran] { return ++ran; }));
    q->SubmitThen([witness, &ran] { ++ran; }, [witness, &delivered](JobResult<void>) { ++delivered; });
  }
  q->Post([witness, &delivered] { ++delivered; });
  Channel<int> channel(q->mailbox(), [witness, &delivered](int) { ++delivered; });
  channel.Send(1);

  q->Shutdown();
  EXPECT_EQ(running.Wait().status, JobStatus::Cancelled);
  for (auto& f : pending) EXPECT_EQ(f.Wait().status, JobStatus::Cancelled);
  EXPECT_EQ(ran, 0);
  // The shutdown has emptied the mailbox too: draining by hand finds no completion, post or
  // channel value to run.
  EXPECT_EQ(q->Drain(), 0u);
  EXPECT_EQ(delivered, 0);
  // Later work is refused, not left waiting in a dead queue.
  EXPECT_EQ(q->Submit([witness] { return 2; }).Wait().status, JobStatus::Cancelled);
  q->Post([witness, &delivered] { ++delivered; });
  channel.Send(2);
  channel.Close();
  q.reset();
  EXPECT_EQ(delivered, 0);
  // The futures and the channel are still in scope here, so a count of 1 also shows that none of
  // them keeps a job or receiver alive.
  EXPECT_EQ(witness.use_count(), 1);
}

TEST_F(WorkQueueTest, EngineTeardownStopsRunningJobsAndDropsTheirCompletions) {
  WorkQueue& q = Queue();
  auto witness = std::make_shared<int>(0);
  int delivered = 0;
  Gate started;
  // Four more jobs than workers, so the teardown meets both running and queued ones.
  for (unsigned i = 0; i < q.workers() + 4; ++i)
    q.SubmitThen(
        [&started, witness](const CancelToken& t) {
          started.Open();
          UntilCancelled(t);
        },
        [witness, &delivered](JobResult<void>) { ++delivered; });
  ASSERT_TRUE(started.Wait());
  mEngine.reset();
  EXPECT_EQ(delivered, 0);
  EXPECT_EQ(witness.use_count(), 1);
}

TEST_F(WorkQueueTest, ParallelForRunsEveryItemOnceAndReportsInOrderOnTheCaller) {
  WorkQueue& q = Queue();
  constexpr size_t N = 500;
  constexpr unsigned WIDTH = 4;
  std::vector<std::atomic<int>> runs(N);
  std::atomic<bool> badSlot{false};
  std::vector<size_t> reported;
  bool offCaller = false;
  const auto caller = std::this_thread::get_id();
  // Items may run on several threads and finish in any order, so their counters are atomic.
  // Reports come back on the calling thread in index order, which lets reported be a plain vector.
  q.ParallelFor(
      N, WIDTH,
      [&](size_t i, unsigned slot) {
        ++runs[i];
        if (slot >= WIDTH) badSlot = true;
      },
      [&](size_t i) {
        offCaller |= std::this_thread::get_id() != caller;
        reported.push_back(i);
      });
  for (size_t i = 0; i < N; ++i) ASSERT_EQ(runs[i], 1) << i;
  std::vector<size_t> all(N);
  std::iota(all.begin(), all.end(), size_t{0});
  EXPECT_EQ(reported, all);
  EXPECT_FALSE(badSlot);
  EXPECT_FALSE(offCaller);
}

TEST_F(WorkQueueTest, ParallelForStopsAtTheFirstFailureOrACancel) {
  WorkQueue& q = Queue();
  constexpr size_t N = 400;
  struct Case {
    const char* label;
    // Item indices at which something happens; -1 matches no index and so switches that event off.
    // The indices are cast to long for this comparison.
    long bodyFails, reportFails, cancelsAt;
    size_t reported;  // exact count, or at least this many when cancelled
    const char* error;
  };
  const Case cases[] = {
      {"item throws", 120, -1, -1, 120, "item 120"},
      {"report throws", -1, 50, -1, 50, "report 50"},
      {"token cancelled", -1, -1, 30, 31, "cancelled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new token for each case, so that a cancel in one cannot stop the next.
    const CancelToken token;
    std::atomic<size_t> ran{0};
    std::vector<size_t> reported;
    std::string error;
    try {
      q.ParallelFor(
          N, 4,
          [&](size_t i, unsigned) {
            ++ran;
            if (static_cast<long>(i) == c.bodyFails) throw std::runtime_error("item " + std::to_string(i));
            if (static_cast<long>(i) == c.cancelsAt) token.Cancel();
          },
          [&](size_t i) {
            if (static_cast<long>(i) == c.reportFails) throw std::runtime_error("report " + std::to_string(i));
            reported.push_back(i);
          },
          token);
    } catch (const std::exception& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.error);
    for (size_t i = 0; i < reported.size(); ++i) ASSERT_EQ(reported[i], i);
    if (c.cancelsAt >= 0) {
      EXPECT_GE(reported.size(), c.reported);
      EXPECT_LT(ran, N);  // the rest was never taken
    } else {
      EXPECT_EQ(reported.size(), c.reported);
    }
  }
}

TEST_F(WorkQueueTest, ParallelForInAJobOfABusyPoolDoesTheWorkItself) {
  WorkQueue q(1u);  // its only worker runs the job that asks for helpers
  auto sum = q.Submit([&q] {
    std::atomic<size_t> total{0};
    // Asks for a width of 8 although no worker is free to help, so the calling job has to get
    // through all 100 items alone; waiting for helpers would block forever. The sum of 0 to 99 is
    // 4950.
    q.ParallelFor(100, 8, [&](size_t i, unsigned) { total += i; });
    return total.load();
  });
  EXPECT_EQ(sum.Wait().value.value_or(0), 4950u);
  // Code inside a job finds the pool that runs it; other threads find none.
  EXPECT_EQ(q.Submit([] { return WorkQueue::Current(); }).Wait().value.value_or(nullptr), &q);
  EXPECT_EQ(WorkQueue::Current(), nullptr);
}

}  // namespace
}  // namespace skiff
