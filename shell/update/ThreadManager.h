#pragma once
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "shell/core/Manager.h"
#include "shell/core/NotiData.h"
#include "shell/update/ThreadEvent.h"

namespace skiff::shell {

// Runs jobs (package extraction) on a worker thread and reports back
// through a callback, on the worker thread. The worker never touches
// engine objects.
class ThreadManager : public Manager {
  SKIFF_OBJECT(ThreadManager)
 public:
  ~ThreadManager() override;
  // Makes `func` the report callback and queues `ev`.
  void AddEvent(ThreadEvent ev, std::function<void(NotiData)> func);

  void OnCreate() override;
  void OnDestroy() override;

  // The report callback; the latest AddEvent's.
  std::function<void(NotiData)> func;

 protected:
  // Shared by every instance. Recursive, so a callback may queue a job
  // while its job holds the lock.
  static std::deque<ThreadEvent> events;
  static std::recursive_mutex m_lockObject;

 private:
  void Run();
  void RunJob(const ThreadEvent& ev);
  void OnExtractPackage(const ThreadEvent& ev);
  void OnSyncEvent(NotiData data);
  void Stop();

  std::thread mWorker;
  std::atomic<bool> mRunning{false};
};

}  // namespace skiff::shell
