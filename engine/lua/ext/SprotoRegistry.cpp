/*
 * Tracks live schemas and the addresses of their types in one process-wide state, with every
 * access under a single mutex. Add enters a schema and its types together. Release takes the types
 * and slots out at once, but leaves a pinned schema's entry in place, marked released, so that the
 * last Unpin can find and free it. Handles passed in are looked up by address and dereferenced
 * only once found, so an unknown pointer merely yields false or null.
 */
#include "engine/lua/ext/SprotoRegistry.h"

#include <mutex>
#include <unordered_map>

namespace skiff {

namespace {

struct Entry {
  int pins = 0;
  bool released = false;
};

struct State {
  std::mutex lock;
  std::unordered_map<const SprotoSchema*, Entry> schemas;  // released ones stay while pinned
  std::unordered_map<const void*, SprotoSchema*> types;    // live types only
  SprotoSchema* slots[SprotoRegistry::SLOTS] = {};
};

State& Shared() {
  static State* state = new State();  // never destroyed: states may close after static teardown
  return *state;
}

void DropTypes(State& s, const SprotoSchema* schema) {
  // The types belong to the schema, so this must run before the schema is deleted.
  for (const auto& type : schema->types()) s.types.erase(&type);
}

}  // namespace

bool SprotoRegistry::Add(SprotoSchema* schema) noexcept {
  State& s = Shared();
  std::lock_guard<std::mutex> guard(s.lock);
  try {
    s.schemas.emplace(schema, Entry{});
    for (const auto& type : schema->types()) s.types.emplace(&type, schema);
    return true;
  } catch (...) {
    // Erasing by address ignores types that were not yet inserted, so a failure halfway through
    // the loop is undone completely.
    DropTypes(s, schema);
    s.schemas.erase(schema);
    return false;
  }
}

bool SprotoRegistry::Release(SprotoSchema* schema) noexcept {
  {
    State& s = Shared();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.schemas.find(schema);
    if (it == s.schemas.end() || it->second.released) return false;
    DropTypes(s, schema);
    for (auto& slot : s.slots)
      if (slot == schema) slot = nullptr;
    // With two pins, the schema outlives this call: the first Unpin leaves one, the second reaches
    // zero and deletes it.
    if (it->second.pins > 0) {
      it->second.released = true;
      return true;
    }
    s.schemas.erase(it);
  }
  // The entry is already gone, so no other thread can find the schema and the destructor can run
  // outside the lock.
  delete schema;
  return true;
}

bool SprotoRegistry::IsAlive(const SprotoSchema* schema) noexcept {
  State& s = Shared();
  std::lock_guard<std::mutex> guard(s.lock);
  auto it = s.schemas.find(schema);
  return it != s.schemas.end() && !it->second.released;
}

bool SprotoRegistry::IsType(const void* pointer) noexcept {
  State& s = Shared();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.types.count(pointer) != 0;
}

bool SprotoRegistry::IsHandle(const void* pointer) noexcept {
  State& s = Shared();
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.types.count(pointer)) return true;
  // The cast only forms a lookup key; the pointer may well not be a schema.
  auto it = s.schemas.find(static_cast<const SprotoSchema*>(pointer));
  return it != s.schemas.end() && !it->second.released;
}

SprotoSchema* SprotoRegistry::Pin(const SprotoSchema* schema) noexcept {
  State& s = Shared();
  std::lock_guard<std::mutex> guard(s.lock);
  auto it = s.schemas.find(schema);
  if (it == s.schemas.end() || it->second.released) return nullptr;
  ++it->second.pins;
  return const_cast<SprotoSchema*>(schema);
}

SprotoSchema* SprotoRegistry::PinOwner(const SprotoType* type) noexcept {
  State& s = Shared();
  std::lock_guard<std::mutex> guard(s.lock);
  auto it = s.types.find(type);
  if (it == s.types.end()) return nullptr;
  ++s.schemas.find(it->second)->second.pins;  // present: types go before their schema
  return it->second;
}

void SprotoRegistry::Unpin(SprotoSchema* schema) noexcept {
  {
    State& s = Shared();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.schemas.find(schema);
    if (it == s.schemas.end() || --it->second.pins > 0 || !it->second.released) return;
    s.schemas.erase(it);
  }
  delete schema;
}

bool SprotoRegistry::Save(int slot, SprotoSchema* schema) noexcept {
  if (slot < 0 || slot >= SLOTS) return false;
  State& s = Shared();
  std::lock_guard<std::mutex> guard(s.lock);
  auto it = s.schemas.find(schema);
  if (it == s.schemas.end() || it->second.released) return false;
  s.slots[slot] = schema;
  return true;
}

SprotoSchema* SprotoRegistry::Load(int slot) noexcept {
  if (slot < 0 || slot >= SLOTS) return nullptr;
  State& s = Shared();
  std::lock_guard<std::mutex> guard(s.lock);
  // The result carries no pin. Pass it through Pin, which checks it again, before walking the
  // schema.
  return s.slots[slot];
}

}  // namespace skiff
