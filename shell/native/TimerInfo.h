#pragma once
#include <cstdint>
#include <functional>

namespace skiff::shell {

// One entry of the timer: its callback runs once per timer pass while it
// is neither paused nor marked for removal.
struct TimerInfo {
  explicit TimerInfo(std::function<void()> callback = {}) : callback(std::move(callback)) {}
  int64_t tick = 0;     // passes run since the last reset
  bool stop = false;    // paused
  bool remove = false;  // removed at the end of the current pass
  std::function<void()> callback;
};

}  // namespace skiff::shell
