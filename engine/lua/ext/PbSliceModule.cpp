// pb.slice: a reader over wire bytes. Positions given to and returned by
// the methods are 1-based; `enter`, `unpack`'s `@ * +` and `result` count
// them from the start of the current view, `level(n)` from the start of the
// data. A failed `unpack` leaves the cursor where it was.
#include <cstdio>
#include <cstring>

#include "engine/lua/ext/ExtArgs.h"
#include "engine/lua/ext/PbLowLevel.h"

namespace skiff::pb {

namespace {

constexpr int64_t LIMIT = int64_t(1) << 53;  // largest position a number carries exactly

PbSlice* CheckSlice(lua_State* L, int idx, const char* fn) {
  PbSlice* s = TestSlice(L, idx);
  if (!s) ext::TypeFail(L, idx, fn, "pb.Slice");
  return s;
}

// Bytes i..j of a span of `len` bytes, with string.sub's rules for negative
// and out-of-range indexes; sets [from, to) relative to the span.
void Range(lua_State* L, int argI, const char* fn, size_t len, size_t& from, size_t& to) {
  // With a length of 5, i = -3 and j = -1 become 3 and 5, so the result is [2, 5). The LIMIT
  // bounds keep adding n + 1 from overflowing.
  int64_t n = int64_t(len);
  int64_t i = ext::OptInteger(L, argI, fn, 1, -LIMIT, LIMIT);
  int64_t j = ext::OptInteger(L, argI + 1, fn, -1, -LIMIT, LIMIT);
  if (i < 0) i += n + 1;
  if (j < 0) j += n + 1;
  if (i < 1) i = 1;
  if (j > n) j = n;
  // An empty selection is reported as 0..0 whatever index was asked for, so a caller that adds its
  // view start gets an empty span at that start.
  if (i > j) {
    from = to = 0;
    return;
  }
  from = size_t(i - 1);
  to = size_t(j);
}

// Binds the slice at `self` to the data at `idx` (bytes i..j from idx+1).
// Slices and buffers are copied into a string first: their bytes may move.
void Bind(lua_State* L, int self, PbSlice* s, int idx, const char* fn) {
  // The argument checks and the copy come before any change to the slice, so an error raised in
  // them leaves the previous binding usable.
  size_t size;
  CheckData(L, idx, fn, size);
  size_t from, to;
  Range(L, idx + 1, fn, size, from, to);
  PushDataString(L, idx, fn);
  const auto* data = reinterpret_cast<const uint8_t*>(lua_tolstring(L, -1, &size));
  if (to > size) to = size;  // a finaliser may have changed the source meanwhile
  if (from > to) from = to;
  // The slice holds only a raw pointer into the Lua string. Storing the string in slot 1 of the
  // userdata's environment keeps it from being collected while the slice points at it, and
  // replaces the previous one.
  lua_getfenv(L, self);
  lua_insert(L, -2);
  lua_rawseti(L, -2, 1);
  lua_pop(L, 1);
  s->data = data;
  s->size = size;
  s->level = 1;
  s->views[0] = PbSliceView{from, from, to};
}

// Drops the reference to the data string, so the pointer must be cleared with it. One empty view
// remains at level 1, which gives the methods that read the current view something valid to work
// on.
void Unbind(lua_State* L, int self, PbSlice* s) {
  lua_getfenv(L, self);
  lua_pushnil(L);
  lua_rawseti(L, -2, 1);
  lua_pop(L, 1);
  s->data = nullptr;
  s->size = 0;
  s->level = 1;
  s->views[0] = PbSliceView{0, 0, 0};
}

int New(lua_State* L) {
  // Must be read before lua_settop pads the stack, and decides whether the slice starts bound or
  // empty.
  bool bind = !lua_isnoneornil(L, 1);
  lua_settop(L, 3);  // data, i, j below the new slice
  auto* s = static_cast<PbSlice*>(lua_newuserdata(L, sizeof(PbSlice)));
  s->data = nullptr;
  s->size = 0;
  s->level = 1;
  s->views[0] = PbSliceView{0, 0, 0};
  int self = lua_gettop(L);
  luaL_getmetatable(L, SLICE_META);
  lua_setmetatable(L, self);
  // A new userdata starts with the environment of the running C function. Each slice needs a table
  // of its own, or slices would overwrite each other's string in slot 1.
  lua_createtable(L, 1, 0);
  lua_setfenv(L, self);
  if (bind) Bind(L, self, s, 1, "pb.slice.new");
  lua_settop(L, self);
  return 1;
}

int Delete(lua_State* L) {
  Unbind(L, 1, CheckSlice(L, 1, "pb.slice.delete"));
  return 0;
}

int Reset(lua_State* L) {
  PbSlice* s = CheckSlice(L, 1, "pb.slice.reset");
  if (lua_isnoneornil(L, 2))
    Unbind(L, 1, s);
  else
    Bind(L, 1, s, 2, "pb.slice.reset");
  lua_settop(L, 1);
  return 1;
}

int Len(lua_State* L) {
  // The length is what is still unread, from the cursor to the end of the view, so it shrinks as
  // unpack advances.
  const PbSliceView& v = CheckSlice(L, 1, "pb.slice.__len")->top();
  lua_pushnumber(L, double(v.end - v.pos));
  return 1;
}

int ToString(lua_State* L) {
  PbSlice* s = CheckSlice(L, 1, "pb.slice.__tostring");
  const PbSliceView& v = s->top();
  char text[128];
  std::snprintf(text, sizeof text, "pb.Slice: %p (%zu..%zu, pos %zu, level %d)", static_cast<void*>(s), v.start + 1,
                v.end, v.pos + 1, s->level);
  lua_pushstring(L, text);
  return 1;
}

int Level(lua_State* L) {
  const char* fn = "pb.slice.level";
  PbSlice* s = CheckSlice(L, 1, fn);
  if (lua_isnoneornil(L, 2)) {
    lua_pushnumber(L, s->level);
    return 1;
  }
  int64_t n = ext::CheckInteger(L, 2, fn, -LIMIT, LIMIT);
  // Negative levels count back from the innermost view: at level 3, -1 gives 3 and -3 gives 1.
  // Zero and anything out of range return no values at all.
  if (n < 0) n += s->level + 1;
  if (n < 1 || n > s->level) return 0;
  const PbSliceView& v = s->views[n - 1];
  lua_pushnumber(L, double(v.pos + 1));
  lua_pushnumber(L, double(v.start + 1));
  // The exclusive 0-based end is the same number as the inclusive 1-based last position, so it
  // needs no + 1.
  lua_pushnumber(L, double(v.end));
  return 3;
}

// Pushes a nested view. Without arguments it reads a length prefix at the cursor and enters the
// bytes behind it; with i and j it enters that range of the current view and leaves the parent's
// cursor alone.
int Enter(lua_State* L) {
  const char* fn = "pb.slice.enter";
  PbSlice* s = CheckSlice(L, 1, fn);
  if (s->level >= PbSlice::MAX_LEVELS) ext::Fail(L, fn, "more than %d levels", PbSlice::MAX_LEVELS);
  PbSliceView& v = s->top();
  PbSliceView next;
  if (lua_isnoneornil(L, 2)) {
    uint64_t len;
    const uint8_t* p = s->data + v.pos;
    const uint8_t* end = s->data + v.end;
    const uint8_t* q = v.pos < v.end ? ReadVarint(p, end, len) : nullptr;
    if (!q) ext::Fail(L, fn, "invalid varint at offset %d", int(v.pos - v.start + 1));
    // Comparing with the bytes left, in 64 bits, rejects a huge length before it is narrowed or
    // added to an offset.
    if (len > uint64_t(end - q))
      ext::Fail(L, fn, "un-finished bytes (len %d at offset %d)", int(len > INT32_MAX ? INT32_MAX : len),
                int(v.pos - v.start + 1));
    size_t from = size_t(q - s->data);
    next = PbSliceView{from, from, from + size_t(len)};
    // The parent skips the whole body now, so after leave it continues with the next item. For
    // bytes 03 61 62 63 at offset 0, the new view is [1, 4) and the parent's cursor becomes 4.
    v.pos = next.end;
  } else {
    size_t from, to;
    Range(L, 2, fn, v.end - v.start, from, to);
    next = PbSliceView{v.start + from, v.start + from, v.start + to};
  }
  s->views[s->level++] = next;
  lua_settop(L, 1);
  return 1;
}

int Leave(lua_State* L) {
  const char* fn = "pb.slice.leave";
  PbSlice* s = CheckSlice(L, 1, fn);
  int64_t n = ext::OptInteger(L, 2, fn, 1, 0, LIMIT);
  // The outermost view is never popped: from level 3, leaving 1 gives 2 and leaving 5 gives 1. A
  // count of 0 just reports the level.
  s->level = n >= s->level ? 1 : s->level - int(n);
  lua_settop(L, 1);
  lua_pushnumber(L, s->level);
  return 2;
}

int Result(lua_State* L) {
  const char* fn = "pb.slice.result";
  PbSlice* s = CheckSlice(L, 1, fn);
  const PbSliceView& v = s->top();
  // An unbound slice yields an empty string before the range arguments are looked at.
  if (!s->data) {
    lua_pushliteral(L, "");
    return 1;
  }
  // Without a range the result is the unread rest; with one, it is counted from the view's start
  // and may include bytes already read. Neither form moves the cursor.
  if (lua_isnoneornil(L, 2) && lua_isnoneornil(L, 3)) {
    lua_pushlstring(L, reinterpret_cast<const char*>(s->data + v.pos), v.end - v.pos);
    return 1;
  }
  size_t from, to;
  Range(L, 2, fn, v.end - v.start, from, to);
  lua_pushlstring(L, reinterpret_cast<const char*>(s->data + v.start + from), to - from);
  return 1;
}

// ---- unpack -----------------------------------------------------------

struct Reader {
  // Works on a copy of the cursor, which UnpackFrom writes back only after the whole format has
  // succeeded. Every read keeps pos <= end.
  lua_State* L;
  const char* fn;
  const uint8_t* base;  // data + view start
  size_t pos;           // relative to the view
  size_t end;
  [[noreturn]] void Short(size_t want) {
    ext::Fail(L, fn, "un-finished bytes (len %d at offset %d)", int(want > INT32_MAX ? INT32_MAX : want), int(pos + 1));
  }
  uint64_t Varint() {
    uint64_t v;
    const uint8_t* q = pos < end ? ReadVarint(base + pos, base + end, v) : nullptr;
    if (!q) ext::Fail(L, fn, "invalid varint at offset %d", int(pos + 1));
    pos = size_t(q - base);
    return v;
  }
  const uint8_t* Take(size_t n) {
    // Subtracting is sound because pos never passes end, whereas pos + n could wrap for a large n.
    if (n > end - pos) Short(n);
    const uint8_t* p = base + pos;
    pos += n;
    return p;
  }
  uint32_t Fixed32() { return LoadLE32(Take(4)); }
  uint64_t Fixed64() { return LoadLE64(Take(8)); }
};

}  // namespace

int UnpackFrom(lua_State* L, PbSlice* s, int fmtIdx, const char* fn) {
  size_t flen;
  const char* fmt = ext::CheckString(L, fmtIdx, fn, &flen);
  PbSliceView& v = s->top();
  // Gives an unbound slice a non-null base; its view is empty, so the byte itself is never read.
  static const uint8_t EMPTY[1] = {0};
  Reader r{L, fn, s->data ? s->data + v.start : EMPTY, v.pos - v.start, v.end - v.start};
  // The options c, * and + take their operands from here on, in the order they appear in the
  // format.
  int arg = fmtIdx + 1;
  int top = lua_gettop(L);
  for (size_t k = 0; k < flen; ++k) {
    // The format can be longer than the stack space Lua guarantees to a C function, so room is
    // requested for each option.
    if (!lua_checkstack(L, 2)) ext::Fail(L, fn, "too many results");
    char c = fmt[k];
    switch (c) {
      case 'v':
        PushInt64Exact(L, r.Varint(), true);
        break;
      case 'd':
        lua_pushnumber(L, r.Fixed32());
        break;
      case 'q':
        PushInt64Exact(L, r.Fixed64(), true);
        break;
      case 's': {
        uint64_t n = r.Varint();
        // Checked while still 64 bits wide, since a cast to a narrower size_t could turn an
        // oversized length into a small one.
        if (n > r.end - r.pos) r.Short(n);
        lua_pushlstring(L, reinterpret_cast<const char*>(r.Take(size_t(n))), size_t(n));
        break;
      }
      case 'c': {
        auto n = size_t(ext::CheckInteger(L, arg++, fn, 0, LIMIT));
        lua_pushlstring(L, reinterpret_cast<const char*>(r.Take(n)), n);
        break;
      }
      case 'b':
        lua_pushboolean(L, r.Varint() != 0);
        break;
      case 'f':
        lua_pushnumber(L, BitsToFloat(r.Fixed32()));
        break;
      case 'F':
        lua_pushnumber(L, BitsToDouble(r.Fixed64()));
        break;
      case 'i':
        // Negative int32 values are written sign-extended to 64 bits, so only the low half counts:
        // 0xFFFFFFFFFFFFFFFF becomes 0xFFFFFFFF, then -1.
        lua_pushnumber(L, int32_t(uint32_t(r.Varint())));
        break;
      case 'j':
        lua_pushnumber(L, UnZigZag32(uint32_t(r.Varint())));
        break;
      case 'u':
        lua_pushnumber(L, uint32_t(r.Varint()));
        break;
      case 'x':
        lua_pushnumber(L, r.Fixed32());
        break;
      case 'y':
        lua_pushnumber(L, int32_t(r.Fixed32()));
        break;
      case 'I':
        PushInt64Exact(L, r.Varint(), true);
        break;
      case 'J':
        PushInt64Exact(L, uint64_t(UnZigZag64(r.Varint())), true);
        break;
      case 'U':
        PushInt64Exact(L, r.Varint(), false);
        break;
      case 'X':
        PushInt64Exact(L, r.Fixed64(), false);
        break;
      case 'Y':
        PushInt64Exact(L, r.Fixed64(), true);
        break;
      case '@':
        lua_pushnumber(L, double(r.pos + 1));
        break;
      case '*':
      case '+': {
        int64_t n = ext::CheckInteger(L, arg++, fn, -LIMIT, LIMIT);
        // `*` jumps to a 1-based position and `+` moves relative to the cursor, backwards too.
        // With r.pos at 4, `*` with 1 gives 0 and `+` with -2 gives 2. Landing exactly on the end
        // is allowed.
        int64_t to = c == '*' ? n - 1 : int64_t(r.pos) + n;
        if (to < 0 || to > int64_t(r.end)) ext::Fail(L, fn, "position %d outside the view", int(to + 1));
        r.pos = size_t(to);
        break;
      }
      default:
        if (c > ' ' && c < 127) ext::Fail(L, fn, "invalid format option '%c'", int(c));
        ext::Fail(L, fn, "invalid format option (byte %d)", int(static_cast<unsigned char>(c)));
    }
  }
  // The only write to the slice's cursor, reached when no option raised an error.
  v.pos = v.start + r.pos;
  return lua_gettop(L) - top;
}

namespace {

int Unpack(lua_State* L) { return UnpackFrom(L, CheckSlice(L, 1, "pb.slice.unpack"), 2, "pb.slice.unpack"); }

const luaL_Reg FUNCTIONS[] = {
    {"new", New},     {"delete", Delete}, {"reset", Reset},   {"level", Level},
    {"enter", Enter}, {"leave", Leave},   {"unpack", Unpack}, {"result", Result},
};

}  // namespace

void PushNewSlice(lua_State* L, int data) {
  // A relative index is made absolute first, because pushing the function would shift what it
  // refers to.
  data = data < 0 ? lua_gettop(L) + data + 1 : data;
  lua_pushcfunction(L, New);
  lua_pushvalue(L, data);
  lua_call(L, 1, 1);
}

void RegisterSliceType(lua_State* L) {
  // A second call finds the metatable already registered and only pops it.
  if (!luaL_newmetatable(L, SLICE_META)) {
    lua_pop(L, 1);
    return;
  }
  lua_createtable(L, 0, int(sizeof FUNCTIONS / sizeof FUNCTIONS[0]));
  for (const luaL_Reg& r : FUNCTIONS) {
    lua_pushcfunction(L, r.func);
    lua_setfield(L, -2, r.name);
  }
  lua_pushcfunction(L, Len);
  lua_setfield(L, -3, "__len");
  lua_pushcfunction(L, ToString);
  lua_setfield(L, -3, "__tostring");
  // Pops the methods table into the metatable, so it has to follow the two metamethods, which are
  // stored at -3 beneath it.
  lua_setfield(L, -2, "__index");
  lua_pushliteral(L, "pb.Slice");
  // Makes Lua's getmetatable return this string and setmetatable refuse to change a slice.
  lua_setfield(L, -2, "__metatable");
  lua_pop(L, 1);
}

}  // namespace skiff::pb

// Returns the table used as `__index` itself, so module functions and slice methods are the same
// entries. The types must be registered before it is fetched.
extern "C" int luaopen_pb_slice(lua_State* L) {
  using namespace skiff::pb;
  RegisterLowLevelTypes(L);
  luaL_getmetatable(L, SLICE_META);
  lua_getfield(L, -1, "__index");
  lua_remove(L, -2);
  return 1;
}
