#pragma once
// The low-level side of pb: `pb.slice` (a reader over wire bytes with a
// stack of nested views), `pb.buffer` (a writer), `pb.conv` (number <-> wire
// integer conversions) and `pb.io` (binary file and stdio access), plus what
// the high-level functions share with them: data arguments that may be a
// string, a slice or a buffer, and 64-bit integers given as numbers or text.
#include <cstddef>
#include <cstdint>

#include <lua.hpp>

#include "engine/lua/ext/PbContext.h"
#include "engine/lua/ext/PbWire.h"

namespace skiff::pb {

extern const char* const BUFFER_META;
extern const char* const SLICE_META;

// One view of a slice: offsets into its data, start <= pos <= end.
struct PbSliceView {
  size_t start;
  size_t pos;
  size_t end;
};

// A slice's data is a Lua string anchored in the slice's environment table,
// so `data` stays valid while the slice holds it.
struct PbSlice {
  static constexpr int MAX_LEVELS = MAX_DEPTH;
  const uint8_t* data;
  size_t size;
  int level;  // views in use, at least 1
  PbSliceView views[MAX_LEVELS];
  const PbSliceView& top() const { return views[level - 1]; }
  PbSliceView& top() { return views[level - 1]; }
};

static_assert(std::is_trivially_destructible_v<PbSlice>);

// Creates the metatables of slices and buffers once per Lua state (each
// holds its module table as __index).
void RegisterLowLevelTypes(lua_State* L);
void RegisterSliceType(lua_State* L);
void RegisterBufferType(lua_State* L);
// Registers the sub-module openers in package.preload (when it exists).
void PreloadLowLevel(lua_State* L);

// For pb.pack / pb.unpack: a new empty buffer, a new slice over the data at
// `data`; appending the values after the format at `fmtIdx` (raises naming
// `fn`, leaving what was appended), and reading per the format at `fmtIdx`
// (returns the number of values pushed; the cursor moves only on success).
void PushNewBuffer(lua_State* L);
void PushNewSlice(lua_State* L, int data);
void PackInto(lua_State* L, PbBuffer* b, int fmtIdx, const char* fn);
int UnpackFrom(lua_State* L, PbSlice* s, int fmtIdx, const char* fn);

PbBuffer* TestBuffer(lua_State* L, int idx);
PbSlice* TestSlice(lua_State* L, int idx);

// Data at `idx`: a string, the unread bytes of a slice's current view, or
// a buffer's content. Raises "string/buffer/slice expected" for anything
// else, naming `fn`. The bytes stay valid while the value at `idx` lives and
// (for a buffer) is not changed.
const uint8_t* CheckData(lua_State* L, int idx, const char* fn, size_t& size);

// Pushes the data at `idx` as a string (a copy for slices and buffers),
// safe against finalisers that an allocation may run and that change the
// source meanwhile. Raises like CheckData.
void PushDataString(lua_State* L, int idx, const char* fn);

// A 64-bit integer argument: a number (integral, within -2^63..2^64; NaN and
// infinities refused) or text as ParseIntegerText reads it. Raises naming
// `fn` otherwise.
uint64_t CheckInt64(lua_State* L, int idx, const char* fn);
// Same, for the 32-bit forms: numbers and text within -2^31..2^32-1.
uint32_t CheckInt32(lua_State* L, int idx, const char* fn);
// Pushes a 64-bit integer: a number when a double holds it exactly, else
// "#<decimal>" text that every routine reads back.
void PushInt64Exact(lua_State* L, uint64_t bits, bool isSigned);

}  // namespace skiff::pb

extern "C" int luaopen_pb_slice(lua_State* L);
extern "C" int luaopen_pb_buffer(lua_State* L);
extern "C" int luaopen_pb_conv(lua_State* L);
extern "C" int luaopen_pb_io(lua_State* L);
