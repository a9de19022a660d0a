#pragma once
// Frame-stepped tasks: C++20 coroutines that the engine resumes on the main
// thread. A task waits with co_await on NextFrame(), EndOfFrame(),
// Seconds(s) (game time), RealSeconds(s), WaitUntil(pred), another Task
// (which runs to its end first) or any operation with isDone().
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "engine/core/Object.h"

namespace skiff {

struct TaskEntry;

// Ends a task's wait from outside the scheduler, so that the task goes on at
// once (within the same call) rather than at the next pass. It resumes the
// task only while the task still stands at the wait that made the waker.
class Waker {
 public:
  Waker() = default;
  Waker(uint64_t task, uint64_t key) : mTask(task), mKey(key) {}
  explicit operator bool() const { return mTask != 0; }
  // Main thread only, and never from inside the task it wakes.
  void Wake() const;

 private:
  uint64_t mTask = 0, mKey = 0;
};

namespace detail {
// Where the innermost waiting coroutine of a task stands.
struct WaitSpec {
  enum Kind { None, NextFrame, EndOfFrame, GameTime, RealTime, Predicate } kind = None;
  double until = 0;
  std::function<bool()> predicate;
};
// The waker can end this wait early; empty outside the scheduler.
Waker SetWait(TaskEntry* entry, std::coroutine_handle<> h, WaitSpec w);
}  // namespace detail

class Task {
 public:
  struct promise_type {
    TaskEntry* entry = nullptr;
    std::coroutine_handle<> continuation;
    std::exception_ptr error;

    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct Final {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        auto c = h.promise().continuation;
        return c ? c : std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    Final final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : mHandle(h) {}
  Task(Task&& o) noexcept : mHandle(std::exchange(o.mHandle, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      reset();
      mHandle = std::exchange(o.mHandle, {});
    }
    return *this;
  }
  ~Task() { reset(); }
  bool valid() const { return static_cast<bool>(mHandle); }
  bool done() const { return !mHandle || mHandle.done(); }
  Handle handle() const { return mHandle; }

  // Awaiting a task starts it and resumes the awaiter when it ends.
  struct Awaiter {
    Handle child;
    bool await_ready() const noexcept { return !child || child.done(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
      child.promise().continuation = parent;
      child.promise().entry = parent.promise().entry;
      return child;
    }
    void await_resume() const {
      if (child && child.promise().error) std::rethrow_exception(child.promise().error);
    }
  };
  Awaiter operator co_await() const& noexcept { return {mHandle}; }

 private:
  void reset() {
    if (mHandle) mHandle.destroy();
    mHandle = {};
  }
  Handle mHandle;
};

// A wait the scheduler decides.
struct WaitAwaiter {
  detail::WaitSpec spec;
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    detail::SetWait(h.promise().entry, h, std::move(spec));
  }
  void await_resume() const noexcept {}
};

// Resumes in the next frame's task phase.
WaitAwaiter NextFrame();
// Resumes at the end of this frame, after rendering.
WaitAwaiter EndOfFrame();
// Resumes once `s` seconds of scaled game time have passed (next frame at
// the earliest).
WaitAwaiter Seconds(double s);
WaitAwaiter RealSeconds(double s);
WaitAwaiter WaitUntil(std::function<bool()> pred);

template <class Op>
concept AsyncOperation = requires(const Op& op) {
  { op.isDone() } -> std::convertible_to<bool>;
};

// co_await on an operation waits until it is done; the operation must
// outlive the wait (keep it in the task's frame).
template <AsyncOperation Op>
WaitAwaiter operator co_await(const Op& op) {
  return WaitUntil([&op] { return op.isDone(); });
}

// Handle to a started task.
class TaskHandle {
 public:
  TaskHandle() = default;
  explicit TaskHandle(uint64_t id) : mId(id) {}
  bool running() const;
  void Stop() const;
  uint64_t id() const { return mId; }

 private:
  uint64_t mId = 0;
};

// Runs `task` at once up to its first wait; it then resumes on the main
// thread as its waits end, and dies with `owner` (null: lives until done).
TaskHandle StartTask(Object* owner, Task task);
void StopTasks(Object* owner);
size_t RunningTaskCount();

}  // namespace skiff
