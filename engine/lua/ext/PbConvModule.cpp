// pb.conv: Lua numbers to the integers that appear on the wire and back.
// `encode_X` gives the wire integer (two's complement, zigzag or the IEEE
// bit pattern), `decode_X` the value; 64-bit results that a double cannot
// hold exactly come as "#<decimal>" text, which every routine reads back.
#include "engine/lua/ext/ExtArgs.h"
#include "engine/lua/ext/PbLowLevel.h"

namespace skiff::pb {

namespace {

int EncodeInt32(lua_State* L) {
  lua_pushnumber(L, CheckInt32(L, 1, "pb.conv.encode_int32"));
  return 1;
}

int DecodeInt32(lua_State* L) {
  lua_pushnumber(L, int32_t(uint32_t(CheckInt64(L, 1, "pb.conv.decode_int32"))));
  return 1;
}

int EncodeUint32(lua_State* L) {
  lua_pushnumber(L, CheckInt32(L, 1, "pb.conv.encode_uint32"));
  return 1;
}

int DecodeUint32(lua_State* L) {
  lua_pushnumber(L, uint32_t(CheckInt64(L, 1, "pb.conv.decode_uint32")));
  return 1;
}

int EncodeSint32(lua_State* L) {
  lua_pushnumber(L, ZigZag32(int32_t(CheckInt32(L, 1, "pb.conv.encode_sint32"))));
  return 1;
}

int DecodeSint32(lua_State* L) {
  lua_pushnumber(L, UnZigZag32(uint32_t(CheckInt64(L, 1, "pb.conv.decode_sint32"))));
  return 1;
}

int EncodeSint64(lua_State* L) {
  PushInt64Exact(L, ZigZag64(int64_t(CheckInt64(L, 1, "pb.conv.encode_sint64"))), false);
  return 1;
}

int DecodeSint64(lua_State* L) {
  PushInt64Exact(L, uint64_t(UnZigZag64(CheckInt64(L, 1, "pb.conv.decode_sint64"))), true);
  return 1;
}

int EncodeFloat(lua_State* L) {
  lua_pushnumber(L, FloatToBits(ext::ToFloat(ext::CheckNumber(L, 1, "pb.conv.encode_float"))));
  return 1;
}

int DecodeFloat(lua_State* L) {
  lua_pushnumber(L, BitsToFloat(uint32_t(CheckInt64(L, 1, "pb.conv.decode_float"))));
  return 1;
}

int EncodeDouble(lua_State* L) {
  PushInt64Exact(L, DoubleToBits(ext::CheckNumber(L, 1, "pb.conv.encode_double")), false);
  return 1;
}

int DecodeDouble(lua_State* L) {
  lua_pushnumber(L, BitsToDouble(CheckInt64(L, 1, "pb.conv.decode_double")));
  return 1;
}

}  // namespace

}  // namespace skiff::pb

extern "C" int luaopen_pb_conv(lua_State* L) {
  using namespace skiff::pb;
  static const luaL_Reg FUNCTIONS[] = {
      {"encode_int32", EncodeInt32},   {"decode_int32", DecodeInt32},   {"encode_uint32", EncodeUint32},
      {"decode_uint32", DecodeUint32}, {"encode_sint32", EncodeSint32}, {"decode_sint32", DecodeSint32},
      {"encode_sint64", EncodeSint64}, {"decode_sint64", DecodeSint64}, {"encode_float", EncodeFloat},
      {"decode_float", DecodeFloat},   {"encode_double", EncodeDouble}, {"decode_double", DecodeDouble},
  };
  lua_createtable(L, 0, int(sizeof FUNCTIONS / sizeof FUNCTIONS[0]));
  for (const luaL_Reg& r : FUNCTIONS) {
    lua_pushcfunction(L, r.func);
    lua_setfield(L, -2, r.name);
  }
  return 1;
}
