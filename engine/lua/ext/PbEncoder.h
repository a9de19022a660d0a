#pragma once
// Lua tables to wire bytes, appended to a PbBuffer. One encoder serves one
// pb.encode call; it never raises: on failure it returns false with error()
// set, the caller unwinds and raises.
#include <cstddef>
#include <cstdint>

#include <lua.hpp>

#include "engine/lua/ext/PbContext.h"
#include "engine/lua/ext/PbWire.h"

namespace skiff::pb {

class PbEncoder {
 public:
  // `strings` and `env` are absolute stack indexes of the state's string
  // array and the module environment table.
  PbEncoder(lua_State* L, PbContext* ctx, PbBuffer* buffer, int strings, int env)
      : L(L), mCtx(ctx), mBuf(buffer), mStrings(strings), mEnv(env) {
    mErr.text[0] = '\0';
  }

  // Encodes the table at stack index `table` as a message of `type`.
  bool Encode(const PbType* type, int table);
  const PbError& error() const { return mErr; }

 private:
  bool Message(const PbType* t, int table);
  bool Field(const PbField& f, int value);
  bool Value(const PbField& f, int value, bool tagged);
  bool Integer(const PbField& f, int value, uint64_t& bits);
  bool EnumNumber(const PbField& f, int value, int32_t& number);
  bool IsZero(const PbField& f, int value);
  bool Hook(const PbType* type, int& value);
  bool Put(const void* bytes, size_t n);
  bool PutVarint(uint64_t v);
  bool PutTag(int32_t number, uint32_t wire) { return PutVarint(uint64_t(uint32_t(number)) << 3 | wire); }
  bool BeginLength(size_t& at);
  bool EndLength(size_t at);
  bool Expected(const PbField& f, const char* what, int value);
  bool Fail(const char* fmt, ...);

  lua_State* L;
  PbContext* mCtx;
  PbBuffer* mBuf;
  int mStrings;
  int mEnv;
  int mDepth = 0;
  PbError mErr;
};

static_assert(std::is_trivially_destructible_v<PbEncoder>);

// Reads a 64-bit integer written as text: "123", "-5", "0x1f", "#123",
// "#0x1F", "#-0x1f", "-#0x1f". False for anything else.
bool ParseIntegerText(const char* s, size_t n, uint64_t& bits);

}  // namespace skiff::pb
