#include "engine/lua/ext/SprotoRegistry.h"

#include <mutex>
#include <unordered_set>

namespace skiff {

namespace {

struct State {
  std::mutex lock;
  std::unordered_set<const SprotoSchema*> alive;
  SprotoSchema* slots[SprotoRegistry::SLOTS] = {};
};

State& Shared() {
  static State* state = new State();  // never destroyed: states may close after static teardown
  return *state;
}

}  // namespace

void SprotoRegistry::Add(SprotoSchema* schema) noexcept {
  State& s = Shared();
  std::lock_guard<std::mutex> guard(s.lock);
  try {
    s.alive.insert(schema);
  } catch (...) {
    // Without the entry the schema is merely never freed.
  }
}

bool SprotoRegistry::Release(SprotoSchema* schema) noexcept {
  {
    State& s = Shared();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.alive.erase(schema) == 0) return false;
    for (auto& slot : s.slots)
      if (slot == schema) slot = nullptr;
  }
  delete schema;
  return true;
}

bool SprotoRegistry::IsAlive(const SprotoSchema* schema) noexcept {
  State& s = Shared();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.alive.count(schema) != 0;
}

bool SprotoRegistry::Save(int slot, SprotoSchema* schema) noexcept {
  if (slot < 0 || slot >= SLOTS) return false;
  State& s = Shared();
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.alive.count(schema) == 0) return false;
  s.slots[slot] = schema;
  return true;
}

SprotoSchema* SprotoRegistry::Load(int slot) noexcept {
  if (slot < 0 || slot >= SLOTS) return nullptr;
  State& s = Shared();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.slots[slot];
}

}  // namespace skiff
