#pragma once
// The engine's threads: a fixed pool of workers, one per processor the
// process may use, taking jobs first in first out, and the main-thread
// mailbox that their completions go through. No other part of the program
// starts threads. Workers never touch an Object: what crosses threads is a
// plain value moved into a job or a completion.
//
// Teardown (engine end or Shutdown()): no job is accepted any more, queued
// jobs are dropped (their futures read Cancelled), the token of every job is
// cancelled, running jobs are waited for, then the mailbox is closed and
// what it still holds is dropped undelivered.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/thread/CancelToken.h"
#include "engine/thread/JobFuture.h"
#include "engine/thread/Mailbox.h"
#include "engine/thread/ServiceThread.h"

namespace skiff {

namespace detail {
// The queue the workers take from, shared with lanes and batches so that
// they outlive nothing they point to.
class Pool {
 public:
  explicit Pool(std::shared_ptr<Mailbox> mailbox) : mMailbox(std::move(mailbox)) {}
  // False once closed; the refused work is destroyed (so it ends cancelled).
  bool Push(WorkPtr work);
  // Blocks until work comes; null once closed.
  WorkPtr Take();
  // Refuses later pushes and hands back what was queued.
  std::deque<WorkPtr> Close();
  const CancelToken& stop() const { return mStop; }
  const std::shared_ptr<Mailbox>& mailbox() const { return mMailbox; }

 private:
  std::mutex mLock;
  std::condition_variable mWake;
  std::deque<WorkPtr> mQueue;
  bool mClosed = false;
  CancelToken mStop;
  std::shared_ptr<Mailbox> mMailbox;
};
}  // namespace detail

class WorkQueue : public EngineSystem {
 public:
  // The engine's queue (Engine::System<WorkQueue>()): UsableCpus() workers;
  // the mailbox is drained in the platform-events phase of every frame.
  explicit WorkQueue(Engine& engine);
  // A queue of its own, for programs without an engine; Drain() by hand.
  explicit WorkQueue(unsigned workers);
  ~WorkQueue() override;
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  unsigned workers() const { return static_cast<unsigned>(mThreads.size()); }
  // A token that is also cancelled when the queue shuts down.
  CancelToken NewToken() const { return mPool->stop().Child(); }

  // Runs `job` on a worker; the future gives its result.
  template <class F>
  auto Submit(F job, CancelToken token) -> JobFuture<detail::JobReturn<F>> {
    using R = detail::JobReturn<F>;
    auto state = std::make_shared<detail::FutureState<R>>();
    mPool->Push(
        detail::MakeJob<R>(std::move(job), std::move(token), [state](JobResult<R> r) { state->Finish(std::move(r)); }));
    return JobFuture<R>(std::move(state));
  }
  template <class F>
  auto Submit(F job) {
    return Submit(std::move(job), NewToken());
  }
  // Runs `job` on a worker, then `done(JobResult)` on the main thread at the
  // next drain. A failed job reaches `done` with its message.
  template <class F, class D>
  void SubmitThen(F job, D done, CancelToken token) {
    using R = detail::JobReturn<F>;
    mPool->Push(detail::MakeJob<R>(std::move(job), std::move(token), ToMailbox<R>(mPool->mailbox(), std::move(done))));
  }
  template <class F, class D>
  void SubmitThen(F job, D done) {
    SubmitThen(std::move(job), std::move(done), NewToken());
  }

  // Any thread: `fn` runs on the main thread at the next drain.
  template <class F>
  void Post(F fn) {
    mPool->mailbox()->Post(std::move(fn));
  }
  const std::shared_ptr<Mailbox>& mailbox() const { return mPool->mailbox(); }
  // Main thread: runs what the mailbox holds (the frame does this).
  size_t Drain() { return mPool->mailbox()->Drain(); }

  // Runs body(item, slot) for every item of [0, count) on up to `width`
  // threads: the calling thread (slot 0) and workers (slots 1 to width - 1),
  // so per-slot scratch needs no lock. Items are taken in index order.
  // `inOrder(item)` runs on the calling thread in index order as soon as the
  // items up to it ended. After a failure (an exception from body or
  // inOrder) or a cancelled token no more items are taken; once the items in
  // hand ended, inOrder has run for every item before the first failed one,
  // and the failure is rethrown (JobCancelled when cancelled). Safe from a
  // job: the calling thread does every item itself when no worker is free.
  void ParallelFor(size_t count, unsigned width, const std::function<void(size_t item, unsigned slot)>& body,
                   const std::function<void(size_t item)>& inOrder = {}, const CancelToken& cancel = CancelToken());

  // Starts `body(token)` on a thread of its own (see ServiceThread.h); the
  // handle stops it, and so does the queue's shutdown, before the mailbox
  // closes. What the body throws is logged on the main thread ("Service
  // failed: <message>"). After shutdown nothing starts: the handle is empty.
  ServiceThread StartService(std::function<void(const CancelToken&)> body, std::function<void()> wake = {});

  // Main thread; the destructor calls it. See the teardown note above.
  void Shutdown();

  // The queue whose worker runs the caller; null on any other thread.
  static WorkQueue* Current();

  template <class R, class D>
  static auto ToMailbox(std::shared_ptr<Mailbox> box, D done) {
    return [box = std::move(box), done = std::move(done)](JobResult<R> r) mutable {
      box->Post([done = std::move(done), r = std::move(r)]() mutable { done(std::move(r)); });
    };
  }

 private:
  friend class SerialLane;
  void WorkerLoop();

  std::shared_ptr<detail::Pool> mPool;
  std::vector<std::thread> mThreads;
  std::vector<std::weak_ptr<ServiceThread::State>> mServices;
};

}  // namespace skiff
