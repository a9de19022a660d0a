#include "engine/task/Invoker.h"

#include <exception>

#include "engine/core/Console.h"
#include "engine/core/Time.h"

namespace skiff {

Invoker::Invoker(Engine& engine) {
  engine.AddHook(
      FramePhase::AfterUpdate, [this] { Run(); }, HookOrder::Invocations);
}

void Invoker::Call(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    Console::Error(std::string("Invoked call failed: ") + e.what());
  }
}

bool Invoker::Alive(const Entry& e) const {
  if (e.cancelled) return false;
  if (!e.owned) return true;
  Object* o = e.owner.get();
  return o && !o->IsDestroyed();
}

uint64_t Invoker::Invoke(Object* owner, double delay, std::function<void()> fn) {
  uint64_t id = mNextId++;
  mEntries.push_back({id, owner, owner != nullptr, Time::time() + delay, 0, std::move(fn)});
  return id;
}

uint64_t Invoker::Repeat(Object* owner, double interval, std::function<void()> fn) {
  uint64_t id = mNextId++;
  mEntries.push_back({id, owner, owner != nullptr, Time::time() + interval, interval, fn});
  Call(fn);
  return id;
}

void Invoker::Cancel(uint64_t id) {
  for (auto& e : mEntries)
    if (e.id == id) e.cancelled = true;
}

void Invoker::CancelAll(Object* owner) {
  for (auto& e : mEntries)
    if (e.owned && e.owner.get() == owner) e.cancelled = true;
}

bool Invoker::IsInvoking(Object* owner) const {
  for (auto& e : mEntries)
    if (Alive(e) && e.owned && e.owner.get() == owner) return true;
  return false;
}

void Invoker::Run() {
  const double now = Time::time();
  const size_t n = mEntries.size();
  for (size_t i = 0; i < n; ++i) {
    if (!Alive(mEntries[i]) || now + 1e-9 < mEntries[i].next) continue;
    auto fn = mEntries[i].fn;  // the call may add entries
    if (mEntries[i].interval > 0)
      mEntries[i].next += mEntries[i].interval;
    else
      mEntries[i].cancelled = true;
    Call(fn);
  }
  std::erase_if(mEntries, [this](const Entry& e) { return !Alive(e); });
}

}  // namespace skiff
