#pragma once
// Encoded struct bytes -> Lua table. Every length is checked against the
// input before it is used; malformed input raises a Lua error. Holds no
// owning objects, so those errors unwind cleanly.
#include <cstddef>
#include <cstdint>

#include <lua.hpp>

#include "engine/lua/ext/SprotoSchema.h"
#include "engine/lua/ext/SprotoWire.h"

namespace skiff {

class SprotoDecoder {
 public:
  static constexpr int MAX_DEPTH = 64;

  explicit SprotoDecoder(lua_State* L) : mL(L) {}

  // Fills the table at absolute stack index `index`; returns the bytes the
  // struct occupied (trailing bytes are left alone).
  size_t Decode(const SprotoType* type, const uint8_t* data, size_t size, int index);

  // Pushes a table holding every field's zero value: 0, false, "", 0.0, and
  // an empty table for arrays. Struct fields stay nil.
  static void PushDefault(lua_State* L, const SprotoType* type);

 private:
  size_t DecodeStruct(const SprotoType* type, const uint8_t* data, size_t size, int index, int depth);
  // Pushes the decoded value of `f`.
  void PushField(const SprotoType* owner, const SprotoField& f, const SprotoWireValue& v, int depth);
  void PushArray(const SprotoType* owner, const SprotoField& f, const uint8_t* p, size_t size, int depth);
  void PushInteger(const SprotoField& f, int64_t x);
  [[noreturn]] void Fail(const SprotoType* owner, const SprotoField& f, const char* what);

  lua_State* mL;
};

}  // namespace skiff
