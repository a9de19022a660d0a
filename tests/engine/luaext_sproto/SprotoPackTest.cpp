// 0-packing through sproto.core: documented byte examples, run boundaries,
// round trips and malformed streams.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/luaext_sproto/LuaTestState.h"

namespace skiff::test {
namespace {

class SprotoPackTest : public ::testing::Test {
 protected:
  void SetUp() override { mLua.Run("core = require 'sproto.core'"); }
  LuaTestState mLua;
};

TEST_F(SprotoPackTest, PacksTheDocumentedExamples) {
  struct Case {
    const char* input;  // Lua expression for the unpacked bytes
    std::string packed;
  };
  std::string run30 = "FF 03";
  for (int i = 0; i < 30; ++i) run30 += " 8A";
  run30 += " 00 00";
  const Case cases[] = {
      {"unhex '08 00 00 00 03 00 02 00 19 00 00 00 AA 01 00 00'", "51 08 03 02 31 19 AA 01"},
      // 30 bytes pad to four words; the last (six non-zero bytes) joins the raw run.
      {"string.rep('\\138', 30)", run30},
      {"string.rep('\\0', 8)", "00"},
      {"''", ""},
      {"unhex '01 02 03 04 05 06 07 08'", "FF 00 01 02 03 04 05 06 07 08"},
      // Encoded Person { name = "Alice", age = 13, marital = false }.
      {"unhex '03 00 00 00 1C 00 02 00 05 00 00 00 41 6C 69 63 65'", "51 03 1C 02 F1 05 41 6C 69 63 01 65"},
      // After a full word, five non-zero bytes end the run, six extend it.
      {"string.rep('\\17', 8) .. unhex '01 02 03 04 05 00 00 00'", "FF 00 11 11 11 11 11 11 11 11 1F 01 02 03 04 05"},
      {"string.rep('\\17', 8) .. unhex '01 02 03 04 05 06 00 00'",
       "FF 01 11 11 11 11 11 11 11 11 01 02 03 04 05 06 00 00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(mLua.Run(std::string("return hex(core.pack(") + c.input + "))"), c.packed);
  }
}

TEST_F(SprotoPackTest, RawRunsHoldAtMost256Words) {
  // 257 full words: one run of 256 (count FF) and one of 1.
  EXPECT_EQ(mLua.Run(R"(
    local p = core.pack(string.rep("\7", 257 * 8))
    return #p .. " " .. hex(p:sub(1, 2)) .. " " .. hex(p:sub(2051, 2052)))"),
            "2060 FF FF FF 00");
}

TEST_F(SprotoPackTest, RoundTripsRestoreTheInputPaddedToWords) {
  // Inputs of every length class and zero density, seeded for repeatability.
  EXPECT_EQ(mLua.Run(R"(
    math.randomseed(7)
    local failures = {}
    for _, len in ipairs { 0, 1, 7, 8, 9, 15, 16, 17, 63, 64, 65, 255, 2047, 2048, 2049, 2056, 4100, 20000 } do
      for _, density in ipairs { 0, 0.2, 0.6, 0.85, 1 } do
        local bytes = {}
        for i = 1, len do
          bytes[i] = math.random() < density and math.random(1, 255) or 0
        end
        local s = string.char(unpack(bytes, 1, math.min(len, 7000)))
        if len > 7000 then
          local parts = { s }
          for i = 7001, len, 7000 do parts[#parts + 1] = string.char(unpack(bytes, i, math.min(len, i + 6999))) end
          s = table.concat(parts)
        end
        local p = core.pack(s)
        local u = core.unpack(p)
        local padded = s .. string.rep("\0", (8 - #s % 8) % 8)
        local words = #padded / 8
        if u ~= padded or #p > words * 10 then
          failures[#failures + 1] = len .. "@" .. density
        end
      end
    end
    return table.concat(failures, " "))"),
            "");
}

TEST_F(SprotoPackTest, MalformedStreamsRaise) {
  const char* streams[] = {
      "FF",                             // raw run without its count
      "FF 00 01 02 03",                 // run shorter than one word
      "FF 01 01 02 03 04 05 06 07 08",  // count promises two words
      "03 01",                          // mask promises two bytes
      "51 08 03 02 31 19 AA",           // last word one byte short
      "00 00 80",                       // trailing mask without its byte
  };
  for (const char* s : streams) {
    SCOPED_TRACE(s);
    EXPECT_NE(mLua.Error(std::string("core.unpack(unhex '") + s + "')").find("Invalid unpack stream"),
              std::string::npos);
  }
}

// The pointer + size forms (for buffers owned by C) give the same results as strings.
TEST_F(SprotoPackTest, PointerAndSizeFormsMatchStrings) {
  mLua.SetString("SCHEMA", PERSON_DATA_SCHEMA);
  mLua.Run("sp = require('sproto').parse(SCHEMA)");
  const std::string packed = mLua.Run("return sp:pencode('Person', { name = 'Alice', age = 13 })");
  lua_State* L = mLua.L();
  lua_getglobal(L, "sp");
  lua_getfield(L, -1, "pdecode");
  lua_pushvalue(L, -2);
  lua_pushliteral(L, "Person");
  lua_pushlightuserdata(L, const_cast<char*>(packed.data()));
  lua_pushinteger(L, static_cast<lua_Integer>(packed.size()));
  ASSERT_EQ(lua_pcall(L, 4, 1, 0), 0) << lua_tostring(L, -1);
  lua_setglobal(L, "fromPointer");
  lua_pop(L, 1);
  EXPECT_EQ(mLua.Run("return tostring(deq(fromPointer, { name = 'Alice', age = 13 }))"), "true");

  // A size past what the stream holds is caught like any truncation.
  lua_getglobal(L, "core");
  lua_getfield(L, -1, "unpack");
  lua_pushlightuserdata(L, const_cast<char*>(packed.data()));
  lua_pushinteger(L, static_cast<lua_Integer>(packed.size() - 1));
  EXPECT_NE(lua_pcall(L, 2, 1, 0), 0);
  EXPECT_STREQ(lua_tostring(L, -1), "Invalid unpack stream");
  lua_pop(L, 2);
}

}  // namespace
}  // namespace skiff::test
