#pragma once
// The wall clock in milliseconds since the Unix epoch, replaceable so that
// tests control it.
#include <cstdint>
#include <memory>

namespace skiff {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual int64_t NowMs() const = 0;

  // The clock in use (the system clock unless one was installed).
  static int64_t Now();
  static void Install(std::shared_ptr<Clock> clock);  // null restores the system clock
};

class SystemClock : public Clock {
 public:
  int64_t NowMs() const override;
};

// A clock that moves only when told.
class ManualClock : public Clock {
 public:
  explicit ManualClock(int64_t startMs = 0) : mNow(startMs) {}
  int64_t NowMs() const override { return mNow; }
  void Set(int64_t ms) { mNow = ms; }
  void Advance(int64_t ms) { mNow += ms; }

 private:
  int64_t mNow;
};

}  // namespace skiff
