/*
 * Keeps an entry for each started task and resumes its innermost waiting coroutine when the wait
 * ends. A co_await on a wait reaches SetWait, which stores the handle and the wait in the entry;
 * Pass, run after the update and again at the end of the frame, tests them with Ready and hands
 * over to Resume. Wake ends a single wait without a pass. Stopping only marks entries, and Sweep
 * frees them once no pass is walking the list.
 */
#include "engine/task/TaskScheduler.h"

#include <algorithm>

#include "engine/core/Guard.h"
#include "engine/core/Time.h"

namespace skiff {

namespace detail {
Waker SetWait(TaskEntry* entry, std::coroutine_handle<> h, WaitSpec w) {
  if (!entry) return {};  // a task awaited outside the scheduler never resumes
  // Each wait gets a new key, counted across all tasks, so a waker made for wait 7 does nothing
  // once its task stands at wait 8.
  static uint64_t lastKey = 0;
  entry->resume = h;
  entry->wait = std::move(w);
  entry->waitFrame = Time::frameCount();
  entry->waitKey = ++lastKey;
  return Waker(entry->id, entry->waitKey);
}
}  // namespace detail

WaitAwaiter NextFrame() { return {{detail::WaitSpec::NextFrame}}; }
WaitAwaiter EndOfFrame() { return {{detail::WaitSpec::EndOfFrame}}; }
// The deadline counts from this call, not from the co_await: Seconds(2) made at time 10 ends at
// 12.
WaitAwaiter Seconds(double s) { return {{detail::WaitSpec::GameTime, Time::time() + s}}; }
WaitAwaiter RealSeconds(double s) { return {{detail::WaitSpec::RealTime, Time::unscaledTime() + s}}; }
WaitAwaiter WaitUntil(std::function<bool()> pred) { return {{detail::WaitSpec::Predicate, 0, std::move(pred)}}; }

TaskScheduler::TaskScheduler(Engine& engine) {
  // Tasks resume once tweens moved and web requests were polled, so a task
  // sees both of this frame.
  engine.AddHook(
      FramePhase::AfterUpdate, "Tasks", [this] { Pass(false); }, After("Tweens", "WebRequests"));
  engine.AddHook(FramePhase::EndOfFrame, "Tasks", [this] { Pass(true); });
}

TaskScheduler::~TaskScheduler() = default;

bool TaskScheduler::Alive(const TaskEntry& e) const { return !e.stopped && e.owner.alive(); }

TaskHandle TaskScheduler::Start(Object* owner, Task task) {
  if (!task.valid()) return {};
  auto entry = std::make_unique<TaskEntry>();
  entry->id = mNextId++;
  entry->owner = owner;
  entry->root = std::move(task);
  entry->root.handle().promise().entry = entry.get();
  entry->resume = entry->root.handle();
  TaskEntry* raw = entry.get();
  // Listed before its first run, so that the task can be found by id or owner while it runs.
  mEntries.push_back(std::move(entry));
  Resume(*raw);
  // Copied first, since Stop may free the entry.
  uint64_t id = raw->id;
  if (raw->root.done()) Stop(id);
  return TaskHandle(id);
}

void TaskScheduler::Resume(TaskEntry& e) {
  // The wait and the handle are cleared before the coroutine runs, because its next co_await fills
  // both in again.
  e.wait = {};
  e.running = true;
  auto h = std::exchange(e.resume, {});
  h.resume();
  e.running = false;
  if (e.root.done()) {
    // Only an error that left the root is reported here; a child's is rethrown in its awaiter,
    // which may catch it.
    if (auto err = e.root.handle().promise().error)
      Guard([&] { std::rethrow_exception(err); },
            [](const char* what) {
              return what ? std::string("Task failed: ") + what : std::string("Task failed with an unknown error");
            });
    e.stopped = true;
  }
}

bool TaskScheduler::Ready(const TaskEntry& e, bool endOfFrame) const {
  if (!e.resume) return false;
  using K = detail::WaitSpec;
  if (endOfFrame) return e.wait.kind == K::EndOfFrame;
  // A wait set in frame 10 ends in frame 11 at the earliest, even when its time or predicate is
  // already met.
  if (e.wait.kind == K::EndOfFrame || Time::frameCount() <= e.waitFrame) return false;
  switch (e.wait.kind) {
    case K::NextFrame:
      return true;
    case K::GameTime:
      return Time::time() + 1e-9 >= e.wait.until;
    case K::RealTime:
      return Time::unscaledTime() + 1e-9 >= e.wait.until;
    case K::Predicate:
      return !e.wait.predicate || e.wait.predicate();
    default:
      return false;
  }
}

void TaskScheduler::Pass(bool endOfFrame) {
  // Tasks started during this pass wait for the next one.
  const size_t n = mEntries.size();
  ++mPassing;
  for (size_t i = 0; i < n; ++i) {
    // The reference survives a resumed task starting others, since growing the list moves the
    // pointers and not the entries.
    TaskEntry& e = *mEntries[i];
    if (!Alive(e) || !Ready(e, endOfFrame)) continue;
    Resume(e);
  }
  --mPassing;
  Sweep();
}

void TaskScheduler::Sweep() {
  // Entries stay put while a pass walks them by index.
  if (mPassing) return;
  // A task that stops itself stays listed while it runs, as a coroutine's frame may be destroyed
  // only when suspended.
  std::erase_if(mEntries, [this](const auto& e) { return !e->running && !Alive(*e); });
}

void TaskScheduler::StopOwner(Object* owner) {
  for (auto& e : mEntries)
    if (e->owner.Is(owner)) e->stopped = true;
  Sweep();
}

void TaskScheduler::Stop(uint64_t id) {
  for (auto& e : mEntries)
    if (e->id == id) e->stopped = true;
  Sweep();
}

bool TaskScheduler::Running(uint64_t id) const {
  for (auto& e : mEntries)
    if (e->id == id) return Alive(*e);
  return false;
}

void TaskScheduler::Wake(uint64_t id, uint64_t key) {
  for (auto& e : mEntries) {
    if (e->id != id) continue;
    if (Alive(*e) && !e->running && e->resume && e->waitKey == key) {
      ++mPassing;  // the entry must outlive its own resumption
      Resume(*e);
      --mPassing;
      Sweep();
    }
    // The resumed task may have grown the list, so the loop must not go on.
    return;
  }
}

size_t TaskScheduler::Count() const {
  return static_cast<size_t>(std::count_if(mEntries.begin(), mEntries.end(), [this](auto& e) { return Alive(*e); }));
}

bool TaskHandle::running() const {
  return mId && Engine::Instance() && Engine::Instance()->System<TaskScheduler>().Running(mId);
}
void TaskHandle::Stop() const {
  if (mId && Engine::Instance()) Engine::Instance()->System<TaskScheduler>().Stop(mId);
}

void Waker::Wake() const {
  if (mTask && Engine::Instance()) Engine::Instance()->System<TaskScheduler>().Wake(mTask, mKey);
}

// Needs a live engine, unlike the handle and waker calls, which check for one first.
TaskHandle StartTask(Object* owner, Task task) {
  return Engine::Instance()->System<TaskScheduler>().Start(owner, std::move(task));
}
void StopTasks(Object* owner) { Engine::Instance()->System<TaskScheduler>().StopOwner(owner); }
size_t RunningTaskCount() { return Engine::Instance()->System<TaskScheduler>().Count(); }

}  // namespace skiff
