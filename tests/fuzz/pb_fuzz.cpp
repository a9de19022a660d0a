// pb.decode: any bytes decode or raise a Lua error, under varied options and
// for message types covering every field kind; whatever decodes encodes
// again without error. The slice and buffer modules read and write the same
// bytes with formats and cursor moves taken from the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <lua.hpp>

#include "engine/lua/ext/Pb.h"

namespace {

// A minimal protobuf writer for the descriptor set below.
struct Bytes {
  std::string s;
  // Varint and Len return the writer, so a message is built as one chain, and a nested message is
  // another writer's bytes passed to Len.
  Bytes& Varint(uint32_t field, uint64_t v) {
    Key(field, 0);
    Raw(v);
    return *this;
  }
  // The length goes out before the body, so a nested message must be complete when it is passed
  // in; bytes added to it later would not be counted.
  Bytes& Len(uint32_t field, const std::string& body) {
    Key(field, 2);
    Raw(body.size());
    s += body;
    return *this;
  }
  // The low three bits hold the wire type and the rest the field number. Field 17 as a varint
  // gives 17 << 3 | 0 = 136, which itself takes two bytes, 0x88 0x01.
  void Key(uint32_t field, uint32_t wire) { Raw(uint64_t(field) << 3 | wire); }
  // Seven bits a byte, lowest group first, with the top bit set on all but the last. 300 gives
  // 0xAC, then 300 >> 7 = 2 gives 0x02. Zero skips the loop and still writes one byte.
  void Raw(uint64_t v) {
    while (v >= 0x80) {
      s += char(uint8_t(v) | 0x80);
      v >>= 7;
    }
    s += char(v);
  }
};

// FieldDescriptorProto: name, number, label, type, type_name, default, packed, oneof.
std::string Field(const char* name, int number, int label, int type, const char* typeName = nullptr,
                  const char* def = nullptr, int packed = -1, int oneof = -1) {
  Bytes b;
  b.Len(1, name).Varint(3, number).Varint(4, label).Varint(5, type);
  if (typeName) b.Len(6, typeName);
  if (def) b.Len(7, def);
  // Packed sits inside the nested options message. -1 leaves the options out, so the syntax's own
  // default applies, while 0 writes an explicit false.
  if (packed >= 0) b.Len(8, Bytes().Varint(2, packed).s);
  // 0 is a real oneof index, so only a negative value means the field is in none.
  if (oneof >= 0) b.Varint(9, oneof);
  return b.s;
}

// Returns a serialized FileDescriptorSet, which Setup hands to pb.load. The type numbers used
// throughout are those of FieldDescriptorProto.
std::string Schema() {
  const int OPT = 1, REP = 3;
  // proto2: every scalar with defaults, a group, recursion, packed and not.
  Bytes all;
  all.Len(1, "All");
  // Both tables are indexed by type number, so their entries must stay in step. The blanks at 10,
  // 11 and 14 are group, message and enum, which need a type name and are added by hand after the
  // loop.
  const char* names[] = {"", "d", "f",   "i64", "u64", "i32",   "fx64",  "fx32", "b",  "s",
                         "", "",  "raw", "u32", "",    "sfx32", "sfx64", "s32",  "s64"};
  const char* defaults[] = {"", "1.5", "-inf",   "-5", "7", "-3", "9",  "4",  "true", "x",
                            "", "",    "\\001z", "3",  "",  "-1", "-2", "-7", "8"};
  for (int t = 1; t <= 18; ++t) {
    if (t == 10 || t == 11 || t == 14) continue;
    all.Len(2, Field(names[t], t, OPT, t, nullptr, defaults[t]));
    // Repeated twins sit at 100 + t so they cannot collide with the singular fields. Odd types are
    // marked packed and even ones explicitly unpacked: ri32 is field 105, packed, and ru64 is
    // field 104, unpacked.
    all.Len(2, Field((std::string("r") + names[t]).c_str(), 100 + t, REP, t, nullptr, nullptr, t % 2));
  }
  all.Len(2, Field("e", 14, OPT, 14, ".fz.Color", "BLUE"));
  all.Len(2, Field("re", 114, REP, 14, ".fz.Color", nullptr, 1));
  all.Len(2, Field("child", 11, OPT, 11, ".fz.All"));
  all.Len(2, Field("kids", 111, REP, 11, ".fz.All"));
  all.Len(2, Field("grp", 10, OPT, 10, ".fz.All.Grp"));
  // The group's type is nested in All, matching the name .fz.All.Grp above, and its field up leads
  // back to All, so recursion can also pass through a group.
  all.Len(3, Bytes().Len(1, "Grp").Len(2, Field("x", 1, OPT, 5)).Len(2, Field("up", 2, OPT, 11, ".fz.All")).s);
  Bytes color;
  color.Len(1, "Color")
      .Len(2, Bytes().Len(1, "RED").Varint(2, 0).s)
      .Len(2, Bytes().Len(1, "BLUE").Varint(2, 2).s)
      .Len(2, Bytes().Len(1, "NEG").Varint(2, uint64_t(-5)).s);
  Bytes file2;
  file2.Len(1, "fz2.proto").Len(2, "fz").Len(4, all.s).Len(5, color.s);

  // proto3: maps of several key kinds, oneof, proto3 optional, packed by default.
  Bytes m;
  m.Len(1, "Three");
  m.Len(2, Field("n", 1, OPT, 5)).Len(2, Field("nums", 2, REP, 17)).Len(2, Field("tags", 3, REP, 9));
  m.Len(2, Field("counts", 4, REP, 11, ".fz.Three.CountsEntry"));
  m.Len(2, Field("byid", 5, REP, 11, ".fz.Three.ByidEntry"));
  m.Len(2, Field("bykey", 6, REP, 11, ".fz.Three.BykeyEntry"));
  m.Len(2, Field("text", 7, OPT, 9, nullptr, nullptr, -1, 0))
      .Len(2, Field("sub", 8, OPT, 11, ".fz.All", nullptr, -1, 0));
  // Written out by hand because Field has no parameter for field 17, the proto3 optional flag.
  // Such a field needs a oneof of its own, here index 1.
  m.Len(2, Bytes().Len(1, "maybe").Varint(3, 9).Varint(4, OPT).Varint(5, 3).Varint(9, 1).Varint(17, 1).s);
  m.Len(2, Field("mood", 10, OPT, 14, ".fz.Color"));
  // A map is a repeated message field whose entry type holds key as field 1 and value as field 2.
  // The map_entry option on the last line is what makes it a map and not a plain list of messages.
  auto entry = [](const char* name, int keyType, int valueType, const char* valueName) {
    return Bytes()
        .Len(1, name)
        .Len(2, Field("key", 1, 1, keyType))
        .Len(2, Field("value", 2, 1, valueType, valueName))
        .Len(7, Bytes().Varint(7, 1).s)
        .s;
  };
  m.Len(3, entry("CountsEntry", 9, 5, nullptr));
  m.Len(3, entry("ByidEntry", 3, 11, ".fz.Three"));
  m.Len(3, entry("BykeyEntry", 8, 14, ".fz.Color"));
  // Oneof indexes follow declaration order: choice must come first to be 0, for text and sub, and
  // _maybe second to be 1.
  m.Len(8, Bytes().Len(1, "choice").s).Len(8, Bytes().Len(1, "_maybe").s);
  Bytes file3;
  file3.Len(1, "fz3.proto").Len(2, "fz").Len(3, "fz2.proto").Len(4, m.s).Len(12, "proto3");
  // fz2.proto goes first because fz3.proto imports it and uses its All and Color.
  return Bytes().Len(1, file2.s).Len(1, file3.s).s;
}

// Loading this chunk yields the function run for each input. Selectors from 224 up go to low; the
// others are read as mixed-radix digits, one option per group. Selector 100 picks enum_as_name,
// int64_as_hexstring, auto_default_values, decode_default_array and decode_default_message, and
// 100 % 4 = 0 picks fz.All. low sets no options, so it runs under those the previous inputs left.
const char* const SCRIPT = R"(
local pb, options = ...
local slice, buffer, conv = require 'pb.slice', require 'pb.buffer', require 'pb.conv'
local types = {'fz.All', 'fz.Three', 'fz.All.Grp', 'fz.Three.CountsEntry'}
local switches = {
  {'enum_as_name', 'enum_as_value'}, {'int64_as_number', 'int64_as_string', 'int64_as_hexstring', 'int64_as_number'},
  {'auto_default_values', 'no_default_values', 'use_default_values', 'use_default_metatable'},
  {'no_decode_default_array', 'decode_default_array'}, {'no_decode_default_message', 'decode_default_message'},
}
local VALUES = 'vdqsbfFijuxyIJUXY'
local ALL = VALUES .. '@*+c()#'
local convs = {}
for name, f in pairs(conv) do convs[#convs + 1] = f end
table.sort(convs, function(a, b) return tostring(a) < tostring(b) end)

-- The low-level reader and writer: a format picked by the first bytes,
-- cursor moves and nested views from the next ones, the rest is data.
-- Whatever values unpack must pack again.
local function low(bytes)
  local n = (bytes:byte(1) or 0) % 12
  local fmt = {}
  for i = 2, n + 1 do
    local c = (bytes:byte(i) or 0) % #ALL + 1
    fmt[#fmt + 1] = ALL:sub(c, c)
  end
  fmt = table.concat(fmt)
  local moves = {bytes:byte(n + 2, n + 4)}
  local data = bytes:sub(n + 5)
  local s = slice.new(data, (moves[1] or 0) % 4 - 1)
  if (moves[2] or 0) % 3 == 0 then pcall(s.enter, s) elseif (moves[2] or 0) % 3 == 1 then pcall(s.enter, s, 2, -2) end
  local a = (moves[3] or 0) % 7 - 3
  local got = {pcall(s.unpack, s, fmt, a, 1, a, 2)}
  s:level(1)
  s:result(a, -a)
  s:leave(a % 2)
  if got[1] and not fmt:find('[^' .. VALUES .. ']') then
    local b = buffer.new()
    local ok, err = pcall(b.pack, b, fmt, unpack(got, 2, #fmt + 1))
    if not ok then error('unpacked values do not pack: ' .. fmt .. ': ' .. tostring(err)) end
    local again = {slice.new(b):unpack(fmt)}
    if #again ~= #fmt then error('packed values do not unpack: ' .. fmt) end
  end
  pcall(buffer.pack, buffer.new(data), fmt, unpack(got, 2))
  local f = convs[(moves[1] or 0) % #convs + 1]
  pcall(f, got[2])
  pcall(f, #data * a)
  local name = types[n % #types + 1]
  local ok, t = pcall(pb.decode, name, s)
  if ok then
    local b = buffer.new(data)
    local encoded, err = pcall(pb.encode, name, t, b)
    if not encoded then error('decoded but not encodable into a buffer: ' .. tostring(err)) end
    pb.decode(name, slice.new(b, #data + 1))
  end
end

return function(selector, bytes)
  if selector >= 224 then return low(bytes) end
  local bits = selector
  for _, group in ipairs(switches) do
    pb.option(group[bits % #group + 1])
    bits = math.floor(bits / #group)
  end
  local name = types[selector % #types + 1]
  local ok, t = pcall(pb.decode, name, bytes)
  if ok then
    local encoded, err = pcall(pb.encode, name, t)
    if not encoded then error('decoded but not encodable: ' .. tostring(err)) end
  end
end
)";

lua_State* Setup() {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "preload");
  lua_pushcfunction(L, luaopen_pb);
  lua_setfield(L, -2, "pb");
  lua_pop(L, 2);
  lua_getglobal(L, "require");
  lua_pushliteral(L, "pb");
  lua_call(L, 1, 1);
  lua_getfield(L, -1, "load");
  std::string schema = Schema();
  lua_pushlstring(L, schema.data(), schema.size());
  lua_call(L, 1, 1);
  if (!lua_toboolean(L, -1)) std::abort();
  lua_pop(L, 1);
  if (luaL_loadstring(L, SCRIPT) != 0) std::abort();
  // Puts the chunk below the pb module left by require, so the call passes pb as its argument and
  // leaves the driver function to be stored.
  lua_insert(L, -2);
  lua_call(L, 1, 1);
  lua_setfield(L, LUA_REGISTRYINDEX, "pb_fuzz");
  return L;
}

}  // namespace

// The schema is reachable only through the Lua heap, which LuaJIT maps
// itself and the leak checker does not scan: it would report it as leaked.
extern "C" int __lsan_is_turned_off() { return 1; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One state serves the whole run, so the schema is loaded once, and pb options carry over from
  // one input to the next.
  static lua_State* L = Setup();
  if (size == 0) return 0;
  lua_getfield(L, LUA_REGISTRYINDEX, "pb_fuzz");
  // The first byte is the selector and the rest the message, which may be empty. It is pushed with
  // its length, so zero bytes survive.
  lua_pushnumber(L, data[0]);
  lua_pushlstring(L, reinterpret_cast<const char*>(data + 1), size - 1);
  if (lua_pcall(L, 2, 0, 0) != 0) {  // only the checks of the driver raise
    std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
    std::abort();
  }
  lua_gc(L, LUA_GCSTEP, 10);
  return 0;
}
