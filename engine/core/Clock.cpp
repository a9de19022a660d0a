/*
 * Keeps one process-wide clock behind a shared pointer that Now loads and Install replaces
 * atomically, so a reading in progress keeps its clock alive even if another is installed
 * meanwhile.
 */
#include "engine/core/Clock.h"

#include <atomic>
#include <chrono>

namespace skiff {
namespace {
std::shared_ptr<Clock>& current() {
  static std::shared_ptr<Clock> c = std::make_shared<SystemClock>();
  return c;
}
}  // namespace

int64_t SystemClock::NowMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t Clock::Now() { return std::atomic_load(&current())->NowMs(); }

void Clock::Install(std::shared_ptr<Clock> clock) {
  std::atomic_store(&current(), clock ? std::move(clock) : std::make_shared<SystemClock>());
}

}  // namespace skiff
