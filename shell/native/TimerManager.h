#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "shell/core/Manager.h"
#include "shell/native/TimerInfo.h"

namespace skiff::shell {

// A repeating pass on game time over registered entries, in registration
// order; removals take effect at the end of a pass.
class TimerManager : public Manager {
  SKIFF_OBJECT(TimerManager)
 public:
  ~TimerManager() override;
  void OnStart() override;
  void OnDestroy() override { StopTimer(); }

  float Interval() const { return interval; }
  void setInterval(float value) { interval = value; }  // stored only
  // Runs a pass at once, then every `value` seconds of game time.
  void StartTimer(float value);
  void StopTimer();

  void AddTimerEvent(const std::shared_ptr<TimerInfo>& info);
  void RemoveTimerEvent(const std::shared_ptr<TimerInfo>& info);
  void StopTimerEvent(const std::shared_ptr<TimerInfo>& info);
  // Cancels a pending removal; a paused entry stays paused.
  void ResumeTimerEvent(const std::shared_ptr<TimerInfo>& info);
  void Run();

  const std::vector<std::shared_ptr<TimerInfo>>& entries() const { return objects; }

 private:
  TimerInfo* Find(const std::shared_ptr<TimerInfo>& info) const;
  float interval = 0;
  std::vector<std::shared_ptr<TimerInfo>> objects;
  uint64_t mSchedule = 0;
};

}  // namespace skiff::shell
