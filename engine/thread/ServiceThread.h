#pragma once
// A long-lived thread of the work queue's, for work that blocks for as long
// as its owner lives (a socket's I/O loop, an audio decoder feeding a
// device), so that it holds no pool worker. The body gets a token that is
// cancelled when the service stops; `wake` then runs on the stopping
// thread so that a body blocked elsewhere (an I/O context) notices. What the
// body hands to the main thread goes through the mailbox.
#include <functional>
#include <memory>
#include <thread>

#include "engine/thread/CancelToken.h"

namespace skiff {

class ServiceThread {
 public:
  ServiceThread() = default;
  ServiceThread(ServiceThread&&) noexcept = default;
  ServiceThread& operator=(ServiceThread&& other) noexcept;
  ~ServiceThread() { Stop(); }

  // Cancels the token, runs `wake`, and waits for the body to return. Main
  // thread; idempotent. The queue's shutdown stops every service left.
  void Stop();
  // True from start until Stop() (the body may have returned already).
  bool running() const { return mState && !mState->stopped; }

 private:
  friend class WorkQueue;
  struct State {
    std::thread thread;
    CancelToken token;
    std::function<void()> wake;
    bool stopped = false;
  };
  explicit ServiceThread(std::shared_ptr<State> state) : mState(std::move(state)) {}
  static void Stop(State& state);
  std::shared_ptr<State> mState;
};

}  // namespace skiff
