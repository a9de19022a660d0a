#pragma once
// Delayed and repeating calls on game time, bound to an owner.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/OwnerRef.h"

namespace skiff {

class Invoker : public EngineSystem {
 public:
  explicit Invoker(Engine& engine);

  // Calls `fn` once after `delay` seconds of game time.
  uint64_t Invoke(Object* owner, double delay, std::function<void()> fn);
  // Calls `fn` at once, then every `interval` seconds of game time, until
  // cancelled or the owner is gone.
  uint64_t Repeat(Object* owner, double interval, std::function<void()> fn);
  void Cancel(uint64_t id);
  void CancelAll(Object* owner);
  bool IsInvoking(Object* owner) const;

 private:
  struct Entry {
    uint64_t id;
    OwnerRef owner;  // none: runs until cancelled
    double next;
    double interval;  // 0: once
    std::function<void()> fn;
    bool cancelled = false;
  };
  void Run();
  bool Alive(const Entry& e) const;
  static void Call(const std::function<void()>& fn);
  std::vector<Entry> mEntries;
  uint64_t mNextId = 1;
};

}  // namespace skiff
