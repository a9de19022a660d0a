/*
 * Runs stored functions once game time reaches their due time. Invoke and Repeat add entries, and
 * a hook after the frame's update has Run call those that are due. Cancelling only sets a flag;
 * Run erases dead entries after its loop, so its indices hold while calls change the list.
 */
#include "engine/task/Invoker.h"

#include "engine/core/Guard.h"
#include "engine/core/Time.h"

namespace skiff {

Invoker::Invoker(Engine& engine) {
  // Repeating invocations come last after Update: a call due this frame sees
  // what tweens, web requests and tasks did in it.
  engine.AddHook(
      FramePhase::AfterUpdate, "Invocations", [this] { Run(); }, After("Tweens", "WebRequests", "Tasks"));
}

void Invoker::Call(const std::function<void()>& fn) {
  Guard(fn, [](const char* what) {
    return what ? std::string("Invoked call failed: ") + what
                : std::string("Invoked call failed with an unknown error");
  });
}

bool Invoker::Alive(const Entry& e) const { return !e.cancelled && e.owner.alive(); }

uint64_t Invoker::Invoke(Object* owner, double delay, std::function<void()> fn) {
  uint64_t id = mNextId++;
  mEntries.push_back({id, owner, Time::time() + delay, 0, std::move(fn)});
  return id;
}

uint64_t Invoker::Repeat(Object* owner, double interval, std::function<void()> fn) {
  uint64_t id = mNextId++;
  mEntries.push_back({id, owner, Time::time() + interval, interval, fn});
  // Calls the parameter, not the stored copy, which may move when the call adds entries.
  Call(fn);
  return id;
}

void Invoker::Cancel(uint64_t id) {
  for (auto& e : mEntries)
    if (e.id == id) e.cancelled = true;
}

void Invoker::CancelAll(Object* owner) {
  for (auto& e : mEntries)
    if (e.owner.Is(owner)) e.cancelled = true;
}

bool Invoker::IsInvoking(Object* owner) const {
  for (auto& e : mEntries)
    if (Alive(e) && e.owner.Is(owner)) return true;
  return false;
}

void Invoker::Run() {
  const double now = Time::time();
  // Entries added by a call lie beyond n and wait for the next Run.
  const size_t n = mEntries.size();
  for (size_t i = 0; i < n; ++i) {
    if (!Alive(mEntries[i]) || now + 1e-9 < mEntries[i].next) continue;
    auto fn = mEntries[i].fn;  // the call may add entries
    // Steps from the due time, not from now, so lateness does not add up: due at 1.0 with interval
    // 0.5 and run at 1.2, the next is 1.5.
    if (mEntries[i].interval > 0)
      mEntries[i].next += mEntries[i].interval;
    else
      mEntries[i].cancelled = true;
    Call(fn);
  }
  std::erase_if(mEntries, [this](const Entry& e) { return !Alive(e); });
}

}  // namespace skiff
