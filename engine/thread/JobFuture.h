#pragma once
// The outcome of a job and the handle that waits for it. A job is a callable
// taking nothing or a `const CancelToken&`; whatever it throws is caught and
// becomes its result, never an escape from the worker.
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/thread/CancelToken.h"
#include "engine/thread/Work.h"

namespace skiff {

enum class JobStatus {
  Pending,
  Done,
  Failed,     // the job threw; `error` holds the message
  Cancelled,  // the job threw JobCancelled, or never ran (queue shut down)
};

struct JobOutcome {
  JobStatus status = JobStatus::Pending;
  std::string error;
  bool ok() const { return status == JobStatus::Done; }
};

template <class T>
struct JobResult : JobOutcome {
  std::optional<T> value;  // set when Done
};
template <>
struct JobResult<void> : JobOutcome {};

namespace detail {

template <class F>
constexpr bool TAKES_TOKEN = std::is_invocable_v<F&, const CancelToken&>;

template <class F>
using JobReturn = std::decay_t<typename std::conditional_t<TAKES_TOKEN<F>, std::invoke_result<F&, const CancelToken&>,
                                                           std::invoke_result<F&>>::type>;

template <class R, class F>
JobResult<R> RunCaught(F& fn, const CancelToken& token) {
  JobResult<R> r;
  try {
    auto call = [&]() -> decltype(auto) {
      if constexpr (TAKES_TOKEN<F>)
        return fn(token);
      else
        return fn();
    };
    if constexpr (std::is_void_v<R>)
      call();
    else
      r.value.emplace(call());
    r.status = JobStatus::Done;
  } catch (const JobCancelled&) {
    r.status = JobStatus::Cancelled;
  } catch (const std::exception& e) {
    r.status = JobStatus::Failed;
    r.error = e.what();
  } catch (...) {
    r.status = JobStatus::Failed;
    r.error = "unknown exception";
  }
  return r;
}

template <class R>
struct FutureState {
  std::mutex lock;
  std::condition_variable ready;
  bool done = false;
  JobResult<R> result;
  void Finish(JobResult<R> r) {
    {
      std::lock_guard guard(lock);
      result = std::move(r);
      done = true;
    }
    ready.notify_all();
  }
};

// A job with where its result goes (`sink`, called on the thread that ran
// it). A job destroyed before it ran (the queue shut down) ends cancelled.
template <class R, class F, class Sink>
class JobWork final : public Work {
 public:
  JobWork(F fn, CancelToken token, Sink sink) : mFn(std::move(fn)), mToken(std::move(token)), mSink(std::move(sink)) {}
  ~JobWork() override {
    if (mRan) return;
    JobResult<R> r;
    r.status = JobStatus::Cancelled;
    mSink(std::move(r));
  }
  void Run() override {
    mRan = true;
    mSink(RunCaught<R>(mFn, mToken));
  }

 private:
  F mFn;
  CancelToken mToken;
  Sink mSink;
  bool mRan = false;
};

template <class R, class F, class Sink>
WorkPtr MakeJob(F fn, CancelToken token, Sink sink) {
  return std::make_unique<JobWork<R, F, Sink>>(std::move(fn), std::move(token), std::move(sink));
}

}  // namespace detail

// Shared by the submitter; any thread may wait. A result is set once.
template <class T>
class JobFuture {
 public:
  JobFuture() = default;
  explicit JobFuture(std::shared_ptr<detail::FutureState<T>> state) : mState(std::move(state)) {}
  bool valid() const { return mState != nullptr; }
  // The job ended (done, failed or cancelled).
  bool ready() const {
    std::lock_guard guard(mState->lock);
    return mState->done;
  }
  // Blocks until the job ended. Not from a job that the awaited one queues
  // behind (a job of the same serial lane).
  JobResult<T>& Wait() const {
    std::unique_lock guard(mState->lock);
    mState->ready.wait(guard, [&] { return mState->done; });
    return mState->result;
  }

 private:
  std::shared_ptr<detail::FutureState<T>> mState;
};

}  // namespace skiff
