#pragma once
// A lane of a work queue that runs its jobs one at a time, in the order they
// were submitted, on whichever worker is free. Its completions therefore
// reach the mailbox in submission order too.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "engine/thread/WorkQueue.h"

namespace skiff {

namespace detail {
class LaneState : public std::enable_shared_from_this<LaneState> {
 public:
  LaneState(std::shared_ptr<Pool> pool, CancelToken token) : mPool(std::move(pool)), mToken(std::move(token)) {}
  void Push(WorkPtr job);
  void Close();
  void Wait();
  const CancelToken& token() const { return mToken; }
  const std::shared_ptr<Mailbox>& mailbox() const { return mPool->mailbox(); }
  // On a worker: runs the next job, then asks for another turn if more wait.
  void Pump();
  // The pool shut down before the lane's turn: nothing queued will run.
  void DropQueued();

 private:
  void Schedule();

  std::shared_ptr<Pool> mPool;
  const CancelToken mToken;
  std::mutex mLock;
  std::condition_variable mIdle;
  std::deque<WorkPtr> mJobs;
  bool mScheduled = false;  // a turn waits in the pool
  bool mActive = false;     // a job of the lane runs
  bool mClosed = false;
};
}  // namespace detail

class SerialLane {
 public:
  explicit SerialLane(WorkQueue& queue);
  // Closes the lane; jobs still queued run (their token cancelled) unless
  // the queue shuts down first.
  ~SerialLane();
  SerialLane(const SerialLane&) = delete;
  SerialLane& operator=(const SerialLane&) = delete;

  template <class F>
  auto Submit(F job) -> JobFuture<detail::JobReturn<F>> {
    using R = detail::JobReturn<F>;
    auto state = std::make_shared<detail::FutureState<R>>();
    mState->Push(
        detail::MakeJob<R>(std::move(job), mState->token(), [state](JobResult<R> r) { state->Finish(std::move(r)); }));
    return JobFuture<R>(std::move(state));
  }
  // `done(JobResult)` runs on the main thread, in submission order.
  template <class F, class D>
  void SubmitThen(F job, D done) {
    using R = detail::JobReturn<F>;
    mState->Push(detail::MakeJob<R>(std::move(job), mState->token(),
                                    WorkQueue::ToMailbox<R>(mState->mailbox(), std::move(done))));
  }

  // Every job of the lane gets this token (a child of the queue's).
  const CancelToken& token() const { return mState->token(); }
  // Cancels the token and refuses later jobs (they end cancelled at once).
  // Queued jobs still run, in order, and see the token cancelled.
  void Close() { mState->Close(); }
  // Blocks until no job of the lane is queued or running. Queued jobs run on
  // the calling thread when no worker is on the lane, so a busy pool does not
  // hold the caller up. Not from a job of this lane.
  void Wait() { mState->Wait(); }

 private:
  std::shared_ptr<detail::LaneState> mState;
};

}  // namespace skiff
