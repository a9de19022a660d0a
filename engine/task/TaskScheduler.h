#pragma once
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/OwnerRef.h"
#include "engine/task/Task.h"

namespace skiff {

struct TaskEntry {
  uint64_t id = 0;
  OwnerRef owner;  // none: lives until done
  Task root;
  std::coroutine_handle<> resume;
  detail::WaitSpec wait;
  int64_t waitFrame = 0;
  uint64_t waitKey = 0;  // which wait a Waker belongs to
  bool running = false;
  bool stopped = false;
};

// The engine's task list, resumed after Update and at the end of the frame.
class TaskScheduler : public EngineSystem {
 public:
  explicit TaskScheduler(Engine& engine);
  ~TaskScheduler() override;

  TaskHandle Start(Object* owner, Task task);
  void StopOwner(Object* owner);
  void Stop(uint64_t id);
  bool Running(uint64_t id) const;
  size_t Count() const;
  // Resumes task `id` if it is alive, not running and still at wait `key`.
  void Wake(uint64_t id, uint64_t key);

 private:
  void Pass(bool endOfFrame);
  bool Ready(const TaskEntry& e, bool endOfFrame) const;
  void Resume(TaskEntry& e);
  bool Alive(const TaskEntry& e) const;

  std::vector<std::unique_ptr<TaskEntry>> mEntries;
  void Sweep();
  uint64_t mNextId = 1;
  int mPassing = 0;
};

}  // namespace skiff
