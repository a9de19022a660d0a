#pragma once
// Process-wide bookkeeping of loaded schemas: which handles are alive (so a
// second release is harmless) and the shared slots through which Lua states
// hand one schema to each other. Thread-safe.
#include "engine/lua/ext/SprotoSchema.h"

namespace skiff {

class SprotoRegistry {
 public:
  static constexpr int SLOTS = 16;

  static void Add(SprotoSchema* schema) noexcept;
  // Frees a live schema and clears the slots holding it; false when `schema`
  // is not (or no longer) alive.
  static bool Release(SprotoSchema* schema) noexcept;
  static bool IsAlive(const SprotoSchema* schema) noexcept;
  // False for a slot outside 0..SLOTS-1 or a dead schema.
  static bool Save(int slot, SprotoSchema* schema) noexcept;
  // Null for an empty slot or one outside the range.
  static SprotoSchema* Load(int slot) noexcept;
};

}  // namespace skiff
