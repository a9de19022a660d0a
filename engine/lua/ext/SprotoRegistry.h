#pragma once
// Process-wide bookkeeping of loaded schemas: which schema and type handles
// are alive (so a stale or foreign handle is refused and a second release is
// harmless), pins that keep a schema while a call walks it (a finaliser may
// release it from inside that call), and the shared slots through which Lua
// states hand one schema to each other. Thread-safe.
#include "engine/lua/ext/SprotoSchema.h"

namespace skiff {

class SprotoRegistry {
 public:
  static constexpr int SLOTS = 16;

  // Registers a schema and its types; false when out of memory (nothing is
  // then registered and the caller still owns the schema).
  static bool Add(SprotoSchema* schema) noexcept;
  // Drops a live schema: its handles stop being valid at once and the slots
  // holding it are cleared; it is freed when the last pin goes. False when
  // `schema` is not (or no longer) alive.
  static bool Release(SprotoSchema* schema) noexcept;
  static bool IsAlive(const SprotoSchema* schema) noexcept;
  static bool IsType(const void* pointer) noexcept;
  // True for any live schema or type handle.
  static bool IsHandle(const void* pointer) noexcept;
  // Pins a live schema, or the live schema owning `type`; null when the
  // handle is not alive. Every pin is matched by one Unpin.
  static SprotoSchema* Pin(const SprotoSchema* schema) noexcept;
  static SprotoSchema* PinOwner(const SprotoType* type) noexcept;
  static void Unpin(SprotoSchema* schema) noexcept;
  // False for a slot outside 0..SLOTS-1 or a dead schema.
  static bool Save(int slot, SprotoSchema* schema) noexcept;
  // Null for an empty slot or one outside the range.
  static SprotoSchema* Load(int slot) noexcept;
};

}  // namespace skiff
