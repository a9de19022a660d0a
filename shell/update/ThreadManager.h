#pragma once
#include <functional>
#include <optional>

#include "engine/thread/Channel.h"
#include "engine/thread/SerialLane.h"
#include "shell/core/Manager.h"
#include "shell/core/NotiData.h"
#include "shell/update/ThreadEvent.h"

namespace skiff::shell {

// Runs jobs (package extraction) one at a time, in the order they were
// added, on the engine's workers. Reports reach the callback on the main
// thread, at the frame's platform-events phase, in the order the job made
// them. The jobs never touch engine objects.
class ThreadManager : public Manager {
  SKIFF_OBJECT(ThreadManager)
 public:
  ~ThreadManager() override;
  // Makes `func` the report callback (for the reports of every job still to
  // be delivered) and queues `ev`.
  void AddEvent(ThreadEvent ev, std::function<void(NotiData)> func);

  void OnCreate() override;
  // Cancels the jobs: the one in hand stops at its next progress step, the
  // queued ones end at once; their last reports reach the callback here.
  void OnDestroy() override;

  // The report callback; the latest AddEvent's.
  std::function<void(NotiData)> func;

 private:
  void OnSyncEvent(NotiData data);
  void Stop();

  std::optional<SerialLane> mLane;
  Channel<NotiData> mReports;
};

}  // namespace skiff::shell
