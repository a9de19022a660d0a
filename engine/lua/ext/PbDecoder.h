#pragma once
// Wire bytes to Lua tables. One decoder serves one pb.decode call; it never
// raises: on failure it returns false with error() set, the caller unwinds
// and raises. Also builds the defaults tables (pb.defaults, metatables).
#include <cstddef>
#include <cstdint>

#include <lua.hpp>

#include "engine/lua/ext/PbContext.h"
#include "engine/lua/ext/PbWire.h"

namespace skiff::pb {

class PbDecoder {
 public:
  // `strings` and `env` are absolute stack indexes of the state's string
  // array and the module environment table.
  PbDecoder(lua_State* L, PbContext* ctx, int strings, int env) : L(L), mCtx(ctx), mStrings(strings), mEnv(env) {
    mErr.text[0] = '\0';
  }

  // Decodes into the table at stack index `table`. `fillDefaults` forces
  // default values in, whatever the option says (pb.decode without data).
  bool Decode(const PbType* type, const uint8_t* data, size_t size, int table, bool fillDefaults);
  // Pushes the defaults table of a message type (given or cached).
  void PushDefaults(const PbType* type);
  // Pushes a field's default value (nil for message fields).
  void PushDefault(const PbField& f);
  const PbError& error() const { return mErr; }

 private:
  const uint8_t* Message(const PbType* t, const uint8_t* p, const uint8_t* end, int table, uint32_t group);
  const uint8_t* Field(const PbField& f, uint64_t key, const uint8_t* at, const uint8_t* p, const uint8_t* end,
                       int table);
  const uint8_t* Value(const PbField& f, const uint8_t* p, const uint8_t* end);
  const uint8_t* Packed(const PbField& f, const uint8_t* p, const uint8_t* end, int array);
  const uint8_t* MapEntry(const PbField& f, const uint8_t* p, const uint8_t* end, int map);
  // A field key: its number (checked) and wire type.
  const uint8_t* ReadKey(const uint8_t* p, const uint8_t* end, uint64_t& key, uint64_t& number, uint32_t& wire);
  const uint8_t* Skip(uint32_t number, uint32_t wire, const uint8_t* p, const uint8_t* end, int depth);
  const uint8_t* Length(const uint8_t* p, const uint8_t* end, const uint8_t*& bodyEnd);
  bool Finish(const PbType* t, int table, const uint64_t* seen);
  void PushInt64(uint64_t bits, bool isSigned);
  void PushContainer(int narr, int nrec, bool map);
  void GetContainer(const PbField& f, int table, int size, uint64_t key, const uint8_t* at, const uint8_t* end);
  static int CountRecords(uint64_t key, const uint8_t* p, const uint8_t* end);
  void PushMetatable(const PbType* type);
  const uint8_t* Mismatch(const PbField& f, uint32_t wire, const uint8_t* at);
  const uint8_t* Fail(const uint8_t* at, const char* fmt, ...);
  size_t Offset(const uint8_t* p) const { return size_t(p - mBase); }

  lua_State* L;
  PbContext* mCtx;
  int mStrings;
  int mEnv;
  bool mForce = false;
  int mDepth = 0;
  const uint8_t* mBase = nullptr;
  const PbType* mChain[MAX_DEPTH + 1];  // types being decoded, outermost first
  PbError mErr;
};

static_assert(std::is_trivially_destructible_v<PbDecoder>);

}  // namespace skiff::pb
