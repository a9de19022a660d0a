// pb.buffer: a growable writer of wire bytes. `pack` either appends all its
// values or, when one fails, none of them. A buffer that an encode writes
// into or a decode reads (a hook may call back) cannot be changed meanwhile.
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/lua/ext/ExtArgs.h"
#include "engine/lua/ext/PbLowLevel.h"

namespace skiff::pb {

namespace {

// Up to 2^53 a double holds every integer exactly, so offsets and positions from Lua lose nothing
// in conversion.
constexpr int64_t LIMIT = int64_t(1) << 53;
// Also the size of the array of open parentheses in PackInto, which is why the depth is tested
// before each push.
constexpr int MAX_NESTING = MAX_DEPTH;

PbBuffer* CheckBuffer(lua_State* L, int idx, const char* fn) {
  PbBuffer* b = TestBuffer(L, idx);
  if (!b) ext::TypeFail(L, idx, fn, "pb.Buffer");
  return b;
}

// For functions that change the content. Reading functions use CheckBuffer, which lets a busy
// buffer through.
PbBuffer* CheckIdle(lua_State* L, int idx, const char* fn) {
  PbBuffer* b = CheckBuffer(L, idx, fn);
  if (b->busy) ext::Fail(L, fn, "the buffer is in use by an encode or decode");
  return b;
}

// May move b->data, so pointers into the buffer have to be taken again afterwards.
void Reserve(lua_State* L, PbBuffer* b, size_t n, const char* fn) {
  if (!b->Reserve(n)) ext::Fail(L, fn, "not enough memory");
}

// Appends the data at `idx` (which may be this very buffer).
void PutData(lua_State* L, PbBuffer* b, int idx, const char* fn, bool withLength) {
  size_t n;
  CheckData(L, idx, fn, n);
  // The extra 10 bytes are the longest varint of a 64-bit value, at 7 bits per byte, so one
  // reservation covers prefix and data.
  Reserve(L, b, n + 10, fn);
  const uint8_t* p = CheckData(L, idx, fn, n);  // again: growing may have moved it
  // With a length, "abc" becomes the four bytes 03 61 62 63. When the source is this buffer, the
  // writes start behind its old content and leave the source bytes untouched.
  if (withLength) b->size = size_t(WriteVarint(b->data + b->size, n) - b->data);
  std::memcpy(b->data + b->size, p, n);
  b->size += n;
}

void PutVarint(lua_State* L, PbBuffer* b, uint64_t v, const char* fn) {
  Reserve(L, b, 10, fn);
  b->size = size_t(WriteVarint(b->data + b->size, v) - b->data);
}

void Put32(lua_State* L, PbBuffer* b, uint32_t v, const char* fn) {
  Reserve(L, b, 4, fn);
  StoreLE32(b->data + b->size, v);
  b->size += 4;
}

// Fixed-width values are stored in little-endian order, as the wire format demands on any host.
void Put64(lua_State* L, PbBuffer* b, uint64_t v, const char* fn) {
  Reserve(L, b, 8, fn);
  StoreLE64(b->data + b->size, v);
  b->size += 8;
}

// Turns the bytes from `at` to the end into one length-delimited value.
void Delimit(lua_State* L, PbBuffer* b, size_t at, const char* fn) {
  // With at = 2 and 5 bytes in the buffer, length is 3 and width 1: bytes 2 to 4 move to 3 to 5,
  // 03 is written at 2, and the size becomes 6.
  size_t length = b->size - at;
  int width = VarintSize(length);
  Reserve(L, b, size_t(width), fn);
  // The two ranges overlap when the content is longer than the prefix, hence memmove.
  std::memmove(b->data + at + width, b->data + at, length);
  WriteVarint(b->data + at, length);
  b->size += size_t(width);
}

bool CheckBool(lua_State* L, int idx, const char* fn) {
  if (lua_type(L, idx) == LUA_TBOOLEAN) return lua_toboolean(L, idx);
  if (lua_type(L, idx) == LUA_TNUMBER) return lua_tonumber(L, idx) != 0;
  ext::TypeFail(L, idx, fn, "boolean");
}

}  // namespace

// Appends one value per format letter, taking the arguments that follow the format in order. An
// error leaves the bytes written so far in `b`, so the caller must cut them off or discard the
// buffer.
void PackInto(lua_State* L, PbBuffer* b, int fmtIdx, const char* fn) {
  size_t flen;
  const char* fmt = ext::CheckString(L, fmtIdx, fn, &flen);
  size_t open[MAX_NESTING];
  int depth = 0;
  int arg = fmtIdx + 1;
  for (size_t k = 0; k < flen; ++k) {
    char c = fmt[k];
    switch (c) {
      case 'v':
      case 'I':
      case 'U':
        PutVarint(L, b, CheckInt64(L, arg++, fn), fn);
        break;
      case 'i':
        // Sign-extended to 64 bits first, as the wire format requires for int32: -1 takes ten
        // bytes.
        PutVarint(L, b, uint64_t(int64_t(int32_t(CheckInt32(L, arg++, fn)))), fn);
        break;
      case 'u':
        PutVarint(L, b, CheckInt32(L, arg++, fn), fn);
        break;
      case 'j':
        // ZigZag keeps small negative numbers short: -1 becomes 1 and fits one byte.
        PutVarint(L, b, ZigZag32(int32_t(CheckInt32(L, arg++, fn))), fn);
        break;
      case 'J':
        PutVarint(L, b, ZigZag64(int64_t(CheckInt64(L, arg++, fn))), fn);
        break;
      case 'b':
        PutVarint(L, b, CheckBool(L, arg++, fn) ? 1 : 0, fn);
        break;
      case 'd':
      case 'x':
      case 'y':
        Put32(L, b, CheckInt32(L, arg++, fn), fn);
        break;
      case 'q':
      case 'X':
      case 'Y':
        Put64(L, b, CheckInt64(L, arg++, fn), fn);
        break;
      case 'f':
        Put32(L, b, FloatToBits(ext::ToFloat(ext::CheckNumber(L, arg++, fn))), fn);
        break;
      case 'F':
        Put64(L, b, DoubleToBits(ext::CheckNumber(L, arg++, fn)), fn);
        break;
      case 's':
      case 'c':
        // 's' writes the length before the data, 'c' the bare bytes.
        PutData(L, b, arg++, fn, c == 's');
        break;
      case '(':
        if (depth >= MAX_NESTING) ext::Fail(L, fn, "'(' nested deeper than %d", MAX_NESTING);
        // Only the start is remembered; the length goes in at the matching ')'. For "(vv)" with 1
        // and 2 the bytes 01 02 become 02 01 02.
        open[depth++] = b->size;
        break;
      case ')':
        if (depth == 0) ext::Fail(L, fn, "')' without '('");
        Delimit(L, b, open[--depth], fn);
        break;
      case '#': {
        // '#' wraps everything from a given offset to the end, such as content written by earlier
        // calls.
        int64_t at = ext::CheckInteger(L, arg, fn, 0, LIMIT);
        if (at > int64_t(b->size)) ext::ArgFail(L, arg, fn, "offset %d beyond the %d bytes", int(at), int(b->size));
        // A prefix inserted before the innermost '(' would shift the content that its saved
        // position points at.
        if (depth > 0 && size_t(at) < open[depth - 1]) ext::ArgFail(L, arg, fn, "offset before the open '('");
        ++arg;
        Delimit(L, b, size_t(at), fn);
        break;
      }
      default:
        // Printable characters are shown as they are, others, the space included, by their byte
        // value.
        if (c > ' ' && c < 127) ext::Fail(L, fn, "invalid format option '%c'", int(c));
        ext::Fail(L, fn, "invalid format option (byte %d)", int(static_cast<unsigned char>(c)));
    }
  }
  if (depth > 0) ext::Fail(L, fn, "'(' without ')'");
}

namespace {

// (buffer, fmt, ...) appended; run protected so a failure can be undone.
int PackBody(lua_State* L) {
  PackInto(L, static_cast<PbBuffer*>(lua_touserdata(L, 1)), 2, "pb.buffer.pack");
  return 0;
}

int Pack(lua_State* L) {
  PbBuffer* b = CheckIdle(L, 1, "pb.buffer.pack");
  size_t start = b->size;
  // After these moves the stack is buffer, PackBody, buffer, format, values. The call takes all
  // but the lowest two slots as its arguments, and the lowest one survives it as the result.
  lua_pushvalue(L, 1);
  lua_insert(L, 1);  // kept for the result
  lua_pushcfunction(L, PackBody);
  lua_insert(L, 2);
  // The protected call guarantees that the mark is taken back even when a value is refused.
  b->busy = true;
  int status = lua_pcall(L, lua_gettop(L) - 2, 0, 0);
  b->busy = false;
  if (status != 0) {
    b->size = start;
    // Raises the message that lua_pcall left on top, once the partial output has been cut off.
    return lua_error(L);
  }
  lua_settop(L, 1);
  return 1;
}

// Empties the buffer, then appends the arguments from `first` on.
void Refill(lua_State* L, PbBuffer* b, int first, const char* fn) {
  int top = lua_gettop(L);
  for (int i = first; i <= top; ++i) {  // as strings first: the buffer itself may be among them
    if (lua_type(L, i) == LUA_TNUMBER) {
      lua_pushvalue(L, i);
      lua_tostring(L, -1);
    } else {
      PushDataString(L, i, fn);
    }
    lua_replace(L, i);
  }
  // Emptied only after every argument has converted, so an error raised by a conversion leaves the
  // old content in place.
  b->size = 0;
  for (int i = first; i <= top; ++i) PutData(L, b, i, fn, false);
}

int New(lua_State* L) {
  auto* b = static_cast<PbBuffer*>(lua_newuserdata(L, sizeof(PbBuffer)));
  new (b) PbBuffer();
  luaL_getmetatable(L, BUFFER_META);
  lua_setmetatable(L, -2);
  // Moves the new buffer below the arguments, which then start at 2 as they do for Reset.
  lua_insert(L, 1);
  Refill(L, b, 2, "pb.buffer.new");
  lua_settop(L, 1);
  return 1;
}

int Delete(lua_State* L) {
  // Gives the memory back at once. The userdata lives on and Gc will call Free a second time.
  CheckIdle(L, 1, "pb.buffer.delete")->Free();
  return 0;
}

int Reset(lua_State* L) {
  PbBuffer* b = CheckIdle(L, 1, "pb.buffer.reset");
  Refill(L, b, 2, "pb.buffer.reset");
  lua_settop(L, 1);
  return 1;
}

int Len(lua_State* L) {
  lua_pushnumber(L, double(CheckBuffer(L, 1, "pb.buffer.__len")->size));
  return 1;
}

int ToString(lua_State* L) {
  PbBuffer* b = CheckBuffer(L, 1, "pb.buffer.__tostring");
  char text[96];
  std::snprintf(text, sizeof text, "pb.Buffer: %p (%zu bytes)", static_cast<void*>(b), b->size);
  lua_pushstring(L, text);
  return 1;
}

int Gc(lua_State* L) {
  static_cast<PbBuffer*>(lua_touserdata(L, 1))->Free();
  return 0;
}

// Bytes i..j of the content, with string.sub's rules.
void Range(lua_State* L, const char* fn, size_t len, size_t& from, size_t& to) {
  int64_t n = int64_t(len);
  int64_t i = ext::OptInteger(L, 2, fn, 1, -LIMIT, LIMIT);
  int64_t j = ext::OptInteger(L, 3, fn, -1, -LIMIT, LIMIT);
  // Negative positions count from the end: for 5 bytes, i = -3 becomes 3 and j = -1 becomes 5,
  // which gives the half-open range 2 to 5.
  if (i < 0) i += n + 1;
  if (j < 0) j += n + 1;
  if (i < 1) i = 1;
  if (j > n) j = n;
  // An empty range is always 0 to 0, also for an empty buffer, where j ends up below i.
  from = i > j ? 0 : size_t(i - 1);
  to = i > j ? 0 : size_t(j);
}

// The content as a string, then the bounds of bytes i..j in it.
const char* Content(lua_State* L, const char* fn, size_t& from, size_t& to) {
  PbBuffer* b = CheckBuffer(L, 1, fn);
  // Has to read arguments 2 and 3 before lua_settop removes them.
  Range(L, fn, b->size, from, to);
  lua_settop(L, 1);
  PushDataString(L, 1, fn);
  size_t n;
  // The string is left on the stack, and the pointer is valid for as long as the caller keeps it
  // there.
  const char* s = lua_tolstring(L, -1, &n);
  if (to > n) to = n;  // a finaliser may have changed the buffer meanwhile
  if (from > to) from = to;
  return s;
}

int Result(lua_State* L) {
  size_t from, to;
  const char* s = Content(L, "pb.buffer.result", from, to);
  // For the full range the string already on top is the result, which saves a copy.
  if (from > 0 || to < lua_objlen(L, -1)) lua_pushlstring(L, s + from, to - from);
  return 1;
}

int ToHex(lua_State* L) {
  size_t from, to;
  const auto* data = reinterpret_cast<const uint8_t*>(Content(L, "pb.buffer.tohex", from, to));
  static const char DIGITS[] = "0123456789ABCDEF";
  luaL_Buffer out;
  luaL_buffinit(L, &out);
  for (size_t i = from; i < to; ++i) {
    if (i > from) luaL_addchar(&out, ' ');
    luaL_addchar(&out, DIGITS[data[i] >> 4]);
    luaL_addchar(&out, DIGITS[data[i] & 15]);
  }
  luaL_pushresult(&out);
  return 1;
}

const luaL_Reg FUNCTIONS[] = {
    {"new", New}, {"delete", Delete}, {"reset", Reset}, {"pack", Pack}, {"result", Result}, {"tohex", ToHex},
};

}  // namespace

void PushNewBuffer(lua_State* L) {
  // Constructed before the metatable brings in the finaliser, which would otherwise free garbage.
  new (lua_newuserdata(L, sizeof(PbBuffer))) PbBuffer();
  luaL_getmetatable(L, BUFFER_META);
  lua_setmetatable(L, -2);
}

void RegisterBufferType(lua_State* L) {
  // A second registration in the same Lua state finds the finished metatable and leaves it alone.
  if (!luaL_newmetatable(L, BUFFER_META)) {
    lua_pop(L, 1);
    return;
  }
  lua_createtable(L, 0, int(sizeof FUNCTIONS / sizeof FUNCTIONS[0]));
  for (const luaL_Reg& r : FUNCTIONS) {
    lua_pushcfunction(L, r.func);
    lua_setfield(L, -2, r.name);
  }
  // The functions double as methods, so b:pack(...) and pb.buffer.pack(b, ...) run the same code.
  lua_setfield(L, -2, "__index");
  lua_pushcfunction(L, Gc);
  lua_setfield(L, -2, "__gc");
  lua_pushcfunction(L, Len);
  lua_setfield(L, -2, "__len");
  lua_pushcfunction(L, ToString);
  lua_setfield(L, -2, "__tostring");
  lua_pushliteral(L, "pb.Buffer");
  lua_setfield(L, -2, "__metatable");
  lua_pop(L, 1);
}

}  // namespace skiff::pb

extern "C" int luaopen_pb_buffer(lua_State* L) {
  using namespace skiff::pb;
  RegisterLowLevelTypes(L);
  luaL_getmetatable(L, BUFFER_META);
  // The module table is the very table used for method lookup, so a function that a script adds to
  // it becomes a method of every buffer.
  lua_getfield(L, -1, "__index");
  lua_remove(L, -2);
  return 1;
}
