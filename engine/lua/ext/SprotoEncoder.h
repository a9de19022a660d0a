#pragma once
// Lua table -> encoded struct bytes. The output lives in a full userdata at
// a fixed stack slot, so nothing here owns memory: a Lua error raised from
// anywhere below (a bad value, an __index or __pairs hook) unwinds cleanly.
#include <cstddef>
#include <cstdint>

#include <lua.hpp>

#include "engine/lua/ext/SprotoSchema.h"

namespace skiff {

class SprotoEncoder {
 public:
  // Deepest struct nesting accepted (also stops self-referencing tables).
  static constexpr int MAX_DEPTH = 64;
  // Largest message; every chunk length then fits the 32-bit length field.
  static constexpr size_t MAX_MESSAGE = 0x7FFFFFFF;

  // `slot` is the absolute stack index of a full userdata used as buffer; it
  // is replaced by a larger one when the message outgrows it.
  SprotoEncoder(lua_State* L, int slot);

  // Encodes the table at absolute stack index `index`; raises a Lua error on
  // a value that does not fit the schema.
  void Encode(const SprotoType* type, int index);

  const uint8_t* data() const { return mData; }
  size_t size() const { return mSize; }
  size_t capacity() const { return mCap; }

 private:
  void Reserve(size_t n);
  // A struct from a table, or for map elements from a key and a value on the stack.
  void EncodeStruct(const SprotoType* type, int table, const SprotoField* mapField, int key, int value, int depth);
  // Writes the value at `v` to the data part and returns 0, or returns its inline entry.
  uint32_t EncodeField(const SprotoType* owner, const SprotoField& f, int v, int depth);
  void EncodeArray(const SprotoType* owner, const SprotoField& f, int v, int depth);
  void EncodeIntegers(const SprotoType* owner, const SprotoField& f, int v);
  void EncodeSequence(const SprotoType* owner, const SprotoField& f, int v, int depth);
  void EncodePairs(const SprotoType* owner, const SprotoField& f, int v, int depth);
  void AppendString(int v);
  size_t BeginChunk();
  void EndChunk(size_t lengthAt);

  int64_t CheckInteger(const SprotoType* owner, const SprotoField& f, int v, int element);
  void Check(bool ok, const SprotoType* owner, const SprotoField& f, int v, const char* expected, int element);

  lua_State* mL;
  int mSlot;
  uint8_t* mData;
  size_t mSize = 0;
  size_t mCap;
};

}  // namespace skiff
