#include "engine/thread/SerialLane.h"

namespace skiff {

namespace detail {
namespace {
// The lane's turn in the pool. A turn the pool dropped (shut down) takes
// the lane's queued jobs with it, so that they end cancelled.
class LaneTurn final : public Work {
 public:
  explicit LaneTurn(std::shared_ptr<LaneState> lane) : mLane(std::move(lane)) {}
  ~LaneTurn() override {
    if (!mRan) mLane->DropQueued();
  }
  void Run() override {
    mRan = true;
    mLane->Pump();
  }

 private:
  std::shared_ptr<LaneState> mLane;
  bool mRan = false;
};
}  // namespace

void LaneState::Push(WorkPtr job) {
  bool schedule = false;
  {
    std::lock_guard guard(mLock);
    if (!mClosed) {
      mJobs.push_back(std::move(job));
      schedule = !mScheduled && !mActive;
      mScheduled = mScheduled || schedule;
    }
  }
  job.reset();  // refused (closed): ends cancelled, outside the lock
  if (schedule) Schedule();
}

void LaneState::Schedule() { mPool->Push(std::make_unique<LaneTurn>(shared_from_this())); }

void LaneState::Pump() {
  WorkPtr job;
  {
    std::lock_guard guard(mLock);
    mScheduled = false;
    // Wait() may be running the queue on its own thread meanwhile.
    if (mActive || mJobs.empty()) return;
    mActive = true;
    job = std::move(mJobs.front());
    mJobs.pop_front();
  }
  job->Run();
  job.reset();
  bool again = false;
  {
    std::lock_guard guard(mLock);
    mActive = false;
    again = !mJobs.empty() && !mScheduled;
    mScheduled = mScheduled || again;
  }
  mIdle.notify_all();
  if (again) Schedule();
}

void LaneState::DropQueued() {
  std::deque<WorkPtr> dropped;
  {
    std::lock_guard guard(mLock);
    mScheduled = false;
    dropped.swap(mJobs);
  }
  mIdle.notify_all();
}

void LaneState::Close() {
  {
    std::lock_guard guard(mLock);
    mClosed = true;
  }
  mToken.Cancel();
}

void LaneState::Wait() {
  std::unique_lock guard(mLock);
  for (;;) {
    if (mActive) {
      mIdle.wait(guard);
      continue;
    }
    if (mJobs.empty()) return;
    mActive = true;
    WorkPtr job = std::move(mJobs.front());
    mJobs.pop_front();
    guard.unlock();
    job->Run();
    job.reset();
    guard.lock();
    mActive = false;
    mIdle.notify_all();
  }
}

}  // namespace detail

SerialLane::SerialLane(WorkQueue& queue) : mState(std::make_shared<detail::LaneState>(queue.mPool, queue.NewToken())) {}

SerialLane::~SerialLane() { Close(); }

}  // namespace skiff
