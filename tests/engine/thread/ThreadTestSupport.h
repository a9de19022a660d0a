#pragma once
// Bounded waits for jobs on other threads: a test never hangs on a fault.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/thread/CancelToken.h"

namespace skiff::test {

constexpr auto BOUND = std::chrono::seconds(10);

// Closed until opened; waiting is bounded.
class Gate {
 public:
  void Open() {
    {
      std::lock_guard guard(mLock);
      mOpen = true;
    }
    mChanged.notify_all();
  }
  bool Wait() {
    std::unique_lock guard(mLock);
    return mChanged.wait_for(guard, BOUND, [&] { return mOpen; });
  }

 private:
  std::mutex mLock;
  std::condition_variable mChanged;
  bool mOpen = false;
};

// A job that lasts until its token is cancelled (it has nothing else to wait on).
inline void UntilCancelled(const CancelToken& token) {
  const auto until = std::chrono::steady_clock::now() + BOUND;
  while (std::chrono::steady_clock::now() < until) {
    token.ThrowIfCancelled();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace skiff::test
