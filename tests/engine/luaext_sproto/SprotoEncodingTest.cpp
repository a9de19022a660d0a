// Wire encoding through the whole stack: schema text -> sprotoparser ->
// sproto.core, checked byte for byte, and decoded back.
#include <gtest/gtest.h>

#include "tests/engine/luaext_sproto/LuaTestState.h"

namespace skiff::test {
namespace {

// Runs Lua values through the schema parser, the encoder and the decoder and compares the outcome
// as text, either hex bytes or the result of deq. SetUp has to store SCHEMA before it runs the
// chunk that parses it, and the globals sproto, core and sp made there are what the test chunks
// build on. Tests that need other types parse a further schema into a global of their own.
// Conversions in both directions are checked, and also the errors for values that don't match
// their field.
class SprotoEncodingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mLua.SetString("SCHEMA", PERSON_DATA_SCHEMA);
    mLua.Run("sproto = require 'sproto'; core = require 'sproto.core'; sp = sproto.parse(SCHEMA)");
  }
  LuaTestState mLua;
};

// One value with its encoding. bytes is compared as text with the output of hex(), so it needs
// upper-case digits and single spaces between bytes, with none at the end.
struct Example {
  const char* type;
  const char* value;  // Lua expression
  const char* bytes;
  // Needed where rounding changes the value: -0.005 in an integer(2) field is stored as -1 and
  // comes back as -0.01.
  const char* back = nullptr;  // decoded value when it differs from `value`
};

// A message opens with a 16-bit count of field words, low byte first. An even word holds (n + 1) *
// 2, so 1C 00 is 13; a zero word sends the value to a length-prefixed chunk after the words; an
// odd word w skips (w + 1) / 2 tags, so 0B 00 jumps to tag 6. 0x7FFE gives FE FF, the largest
// inline word, and 0x7FFF moves to a 4-byte chunk. Integer arrays start with their element width,
// and one element outside 32 bits widens them all to 8: two elements then take 1 + 16 = 0x11
// bytes.
const Example EXAMPLES[] = {
    {"Person", "{ name = 'Alice', age = 13, marital = false }", "03 00 00 00 1C 00 02 00 05 00 00 00 41 6C 69 63 65"},
    {"Person", "{ name = 'Bob', age = 40, children = { { name = 'Alice', age = 13 }, { name = 'Carol', age = 5 } } }",
     "04 00 00 00 52 00 01 00 00 00 03 00 00 00 42 6F 62 26 00 00 00 0F 00 00 00 02 00 00 00 1C 00 05 00 00 00 41 "
     "6C 69 63 65 0F 00 00 00 02 00 00 00 0C 00 05 00 00 00 43 61 72 6F 6C"},
    {"Data", "{ numbers = { 1, 2, 3, 4, 5 } }",
     "01 00 00 00 15 00 00 00 04 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 05 00 00 00"},
    {"Data", "{ numbers = { 2^32 + 1, 2^32 + 2, 2^32 + 3 } }",
     "01 00 00 00 19 00 00 00 08 01 00 00 00 01 00 00 00 02 00 00 00 01 00 00 00 03 00 00 00 01 00 00 00"},
    {"Data", "{ bools = { false, true, false } }", "02 00 01 00 00 00 03 00 00 00 00 01 00"},
    {"Data", "{ number = 100000, bignumber = -10000000000 }",
     "03 00 03 00 00 00 00 00 04 00 00 00 A0 86 01 00 08 00 00 00 00 1C F4 AB FD FF FF FF"},
    {"Data", "{ double = 0.01171875, doubles = { 0.01171875, 23, 4 } }",
     "03 00 07 00 00 00 00 00 08 00 00 00 00 00 00 00 00 00 88 3F 19 00 00 00 08 00 00 00 00 00 00 88 3F 00 00 00 "
     "00 00 00 37 40 00 00 00 00 00 00 10 40"},
    {"Data", "{ fpn = 1.82 }", "02 00 0B 00 6E 01"},
    // Boundaries of the inline and 32-bit forms.
    {"Data", "{ number = -1 }", "02 00 03 00 00 00 04 00 00 00 FF FF FF FF"},
    {"Data", "{ number = 0x7FFE }", "02 00 03 00 FE FF"},
    {"Data", "{ number = 0x7FFF }", "02 00 03 00 00 00 04 00 00 00 FF 7F 00 00"},
    {"Data", "{ number = -2^31 }", "02 00 03 00 00 00 04 00 00 00 00 00 00 80"},
    {"Data", "{ number = 2^31 }", "02 00 03 00 00 00 08 00 00 00 00 00 00 80 00 00 00 00"},
    {"Data", "{ numbers = { 1, -2^31 } }", "01 00 00 00 09 00 00 00 04 01 00 00 00 00 00 00 80"},
    {"Data", "{ numbers = { 1, 2^31 } }", "01 00 00 00 11 00 00 00 08 01 00 00 00 00 00 00 00 00 00 00 80 00 00 00 00"},
    {"Person", "{ marital = true }", "02 00 03 00 04 00"},
    {"Person", "{}", "00 00"},
    // Empty arrays are present with an empty payload.
    {"Data", "{ bools = {} }", "02 00 01 00 00 00 00 00 00 00"},
    {"Data", "{ numbers = {}, doubles = {} }", "03 00 00 00 07 00 00 00 00 00 00 00 00 00 00 00"},
    {"S", "{ names = { 'a', 'bc' } }", "01 00 00 00 0B 00 00 00 01 00 00 00 61 02 00 00 00 62 63"},
    // integer(2) rounds half away from zero.
    {"Data", "{ fpn = -8 }", "02 00 0B 00 00 00 04 00 00 00 E0 FC FF FF"},
    {"Data", "{ fpn = -0.005 }", "02 00 0B 00 00 00 04 00 00 00 FF FF FF FF", "{ fpn = -0.01 }"},
    {"Data", "{ fpn = 0.015 }", "02 00 0B 00 06 00", "{ fpn = 0.02 }"},
};

TEST_F(SprotoEncodingTest, ExamplesEncodeByteForByteAndDecodeBack) {
  for (const auto& e : EXAMPLES) {
    SCOPED_TRACE(std::string(e.type) + " " + e.value);
    // The value is put in a local, so the decoding chunk can compare with v by name when no
    // separate back value is given.
    const std::string v = std::string("local v = ") + e.value + "\n";
    EXPECT_EQ(mLua.Run(v + "return hex(sp:encode('" + e.type + "', v))"), e.bytes);
    // Decoding gives the value back and reports the bytes the struct used.
    const std::string back = e.back ? e.back : "v";
    // Each byte takes two digits and a space except the last, so (length + 1) / 3 counts the
    // bytes: "00 00" has 5 characters and gives 2. The count is expected twice, once as the number
    // of bytes decode reports and once as the length of the input.
    EXPECT_EQ(mLua.Run(v + "local t, n = sp:decode('" + e.type + "', unhex('" + e.bytes +
                       "'))\n return tostring(deq(t, " + back + ")) .. ' ' .. n .. ' ' .. #unhex('" + e.bytes + "')"),
              "true " + std::to_string((std::string(e.bytes).size() + 1) / 3) + " " +
                  std::to_string((std::string(e.bytes).size() + 1) / 3));
  }
}

TEST_F(SprotoEncodingTest, ParserEmitsTheBinarySchema) {
  // The type array holds 0x39 = 57 bytes: a 4-byte length and one type of 0x35 = 53. After the
  // name P (50) come 0x26 = 38 bytes of fields, two entries of 4 + 15 bytes. In the entry for b,
  // 06 00 is buildin 2, 01 00 skips the type index and 04 00 is tag 1.
  const std::string typeArray =
      "39 00 00 00 35 00 00 00 02 00 00 00 00 00 01 00 00 00 50 26 00 00 00 0F 00 00 00 04 00 00 00 02 00 01 00 02 "
      "00 01 00 00 00 61 0F 00 00 00 04 00 00 00 06 00 01 00 04 00 01 00 00 00 62";
  // With no protocol the outer message has one field word and the type array is its only chunk.
  EXPECT_EQ(mLua.Run("return hex(require('sprotoparser').parse('.P { a 0 : integer\\n b 1 : string }'))"),
            "01 00 00 00 " + typeArray);
  // The protocol adds a second field word and a chunk of 0x13 = 19 bytes, a length of 4 and an
  // entry of 15. In that entry 04 00 is protocol tag 1 and 02 00 is type index 0, which is P.
  EXPECT_EQ(mLua.Run("return hex(require('sprotoparser').parse('.P { a 0 : integer b 1 : string } foo 1 { request P "
                     "}'))"),
            "02 00 00 00 00 00 " + typeArray + " 13 00 00 00 0F 00 00 00 03 00 00 00 04 00 02 00 03 00 00 00 66 6F 6F");
  // A struct-array field: name data, skip buildin, type index 1, tag 0, array true.
  EXPECT_NE(mLua.Run("return hex(require('sprotoparser').parse('.A { x 0 : *B } .B { y 0 : integer }'))")
                .find("05 00 00 00 01 00 04 00 02 00 04 00 01 00 00 00 78"),
            std::string::npos);
}

TEST_F(SprotoEncodingTest, KeyedArraysAndMapsDecodeAsTables) {
  // Tag and Item are declared inside Shape and are found there by their short names. Empty
  // parentheses ask for a map made from a two-field type, while a field name in them makes that
  // field the key of the decoded table.
  mLua.Run(R"(
    shapes = sproto.parse [[
      .Shape {
        name 0 : string
        .Tag { k 0 : string  v 1 : integer }
        .Item { id 0 : integer  label 1 : string }
        tags 1 : *Tag()          # { [k] = v }
        items 2 : *Item(id)      # { [id] = item }
        scale 3 : integer(2)
        nested 4 : *Shape
      }
    ]]
  )");
  // The key 300000 is above 0x7FFE and so needs the chunk form, while 7 is stored inline. The
  // inner shape has an empty tags map, which has to come back as an empty table and not as nil.
  EXPECT_EQ(mLua.Run(R"(
    local v = { name = "s", tags = { red = 1, blue = -2 }, items = { [7] = { id = 7, label = "x" },
                [300000] = { id = 300000 } }, scale = 2.5, nested = { { name = "inner", tags = {} } } }
    local t = shapes:decode("Shape", shapes:encode("Shape", v))
    return tostring(deq(t, v)))"),
            "true");
  // Map wire form is an array of two-field structs, key first.
  EXPECT_EQ(mLua.Run("return hex(shapes:encode('Shape', { tags = { z = 3 } }))"),
            "02 00 01 00 00 00 0F 00 00 00 0B 00 00 00 02 00 00 00 08 00 01 00 00 00 7A");
}

// The value v has no e of its own, so the encoder must find it through __index. seq is an empty
// table whose __index answers 10, 20 and 30 and then nil, which ends the array. list is empty too,
// and its single item comes from the __pairs iterator. The decoded result is compared with plain
// tables holding the same content.
TEST_F(SprotoEncodingTest, ReadsThroughIndexAndPairsHooks) {
  mLua.Run(R"(
    keyed = sproto.parse ".E { id 0 : integer } .K { list 0 : *E(id)  seq 1 : *integer  e 2 : E }")");
  // Fields and sequences are read with ordinary indexing; keyed arrays honour __pairs.
  EXPECT_EQ(mLua.Run(R"(
    local backing = { e = { id = 9 } }
    local seq = setmetatable({}, { __index = function(_, i) if i <= 3 then return i * 10 end end })
    local list = setmetatable({}, { __pairs = function(t)
      local done = false
      return function() if not done then done = true return 5, { id = 5 } end end, t, nil
    end })
    local v = setmetatable({ seq = seq, list = list }, { __index = backing })
    local t = keyed:decode("K", keyed:encode("K", v))
    return tostring(deq(t, { e = { id = 9 }, seq = { 10, 20, 30 }, list = { [5] = { id = 5 } } })))"),
            "true");
}

TEST_F(SprotoEncodingTest, DecoderAcceptsEveryValidForm) {
  struct Case {
    const char* bytes;
    const char* value;
  };
  // These inputs are only decoded, since the encoder would choose a shorter form for some of them,
  // such as the inline word for 5. In the fourth, 11 00 skips tags 0 to 8 and the zero word is tag
  // 9 with the last chunk as its data. FF FF passes 32768 tags, so three of them and 2B 0D, which
  // passes 1686, lead from tag 10 to 100000. In the last, 03 00 skips two tags, 12 00 is 8, 06 00
  // is 2, and 05 00 skips to tag 7.
  const Case cases[] = {
      // A small integer in an 8-byte chunk, a negative one in a 4-byte chunk.
      {"02 00 03 00 00 00 08 00 00 00 05 00 00 00 00 00 00 00", "{ number = 5 }"},
      {"02 00 03 00 00 00 04 00 00 00 FE FF FF FF", "{ number = -2 }"},
      // An empty integer array carrying only its width byte.
      {"01 00 00 00 01 00 00 00 04", "{ numbers = {} }"},
      // Tags the schema does not know (9, and 100000 via three skips) are skipped with their data.
      {"07 00 11 00 00 00 FF FF FF FF FF FF 2B 0D 40 00 04 00 00 00 78 56 34 12", "{}"},
      {"05 00 03 00 12 00 06 00 05 00 00 00 04 00 00 00 01 02 03 04", "{ number = 8, bignumber = 2 }"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(
        mLua.Run(std::string("return tostring(deq(sp:decode('Data', unhex('") + c.bytes + "')), " + c.value + "))"),
        "true");
  }
  // A table given after the data is filled and returned.
  EXPECT_EQ(mLua.Run("local keep = { x = 1 } local t = core.decode(core.querytype(sp.__cobj, 'Person'), "
                     "unhex '02 00 01 00 1C 00', keep) return tostring(t == keep and deq(t, { x = 1, age = 13 }))"),
            "true");
  // Trailing bytes (like 0-packing's padding) are left alone and not counted.
  EXPECT_EQ(mLua.Run("local t, n = sp:decode('Person', unhex('02 00 03 00 04 00 00 00 00')) return n"), "6");
  // An older reader ignores fields it lacks.
  EXPECT_EQ(mLua.Run(R"(
    local old = sproto.parse ".Person { age 1 : integer }"
    local t = old:decode("Person", sp:encode("Person", { name = "A", age = 3, marital = true }))
    return tostring(deq(t, { age = 3 })))"),
            "true");
}

TEST_F(SprotoEncodingTest, StrictTypesRaiseNamingTypeAndField) {
  struct Case {
    const char* call;
    const char* message;
  };
  // An error inside an array also names the index of the element. 2^63 is one more than a signed
  // 64-bit integer can hold, and 0/0 is not a number, so neither can be written as an integer. The
  // last case puts a table inside itself, and only the depth limit ends that recursion.
  const Case cases[] = {
      {"sp:encode('Person', { name = 1 })", "Person.name: string expected, got number"},
      {"sp:encode('Person', { age = '1' })", "Person.age: number expected, got string"},
      {"sp:encode('Person', { age = 1.5 })", "Person.age: integer expected"},
      {"sp:encode('Person', { marital = 0 })", "Person.marital: boolean expected, got number"},
      {"sp:encode('Person', { children = 'x' })", "Person.children: table expected, got string"},
      {"sp:encode('Person', { children = { 1 } })", "Person.children[1]: table expected, got number"},
      {"sp:encode('Data', { numbers = { 1, 'x' } })", "Data.numbers[2]: number expected, got string"},
      {"sp:encode('Data', { doubles = { true } })", "Data.doubles[1]: number expected, got boolean"},
      {"sp:encode('Data', { number = 2^63 })", "Data.number:"},
      {"sp:encode('Data', { number = 0/0 })", "Data.number: integer expected"},
      {"sp:encode('Data', { fpn = 1/0 })", "Data.fpn:"},
      {"sp:encode('Nope', {})", "unknown type Nope"},
      {"sp:encode('Person', 5)", "table expected"},
      {"local t = {} t.children = { t } sp:encode('Person', t)", "nested deeper than 64"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    // The message is searched for as a part of the error. The second call to Error is evaluated
    // only when the expectation fails, to print the full text.
    EXPECT_NE(mLua.Error(c.call).find(c.message), std::string::npos) << mLua.Error(c.call);
  }
}

TEST_F(SprotoEncodingTest, CoreLookupsAndDefaults) {
  mLua.SetString("RPC", RPC_SCHEMA);
  // A separate global keeps sp on the person schema, which the default check further down still
  // uses.
  mLua.Run("rpc = sproto.parse(RPC)");
  // protocol(): by name -> tag, by tag -> name; `response nil` reports true.
  EXPECT_EQ(mLua.Run(R"(
    local c = rpc.__cobj
    local tag, req, resp = core.protocol(c, "add")
    local name = core.protocol(c, 1)
    local _, creq, cresp = core.protocol(c, "confirm")
    local _, preq, presp = core.protocol(c, 2)
    return table.concat({ tag, name, tostring(req == core.querytype(c, "add.request")),
      tostring(resp == core.querytype(c, "add.response")), tostring(cresp), tostring(preq), tostring(presp),
      tostring((core.protocol(c, "nope"))), tostring((core.protocol(c, 99))),
      tostring((core.querytype(c, "Nope"))) }, " "))"),
            "1 add true true true nil nil nil nil nil");
  testing::internal::CaptureStdout();
  // dumpproto prints to standard output, so the capture has to start before this call and is ended
  // by reading it back.
  mLua.Run("core.dumpproto(rpc.__cobj)");
  const std::string dump = testing::internal::GetCapturedStdout();
  EXPECT_NE(dump.find("add.request"), std::string::npos) << dump;
  // confirm has a response without content, which the dump shows as (none) for its type and marks
  // with the word confirm at the end.
  EXPECT_NE(dump.find("confirm (3) request:Point response:(none) confirm"), std::string::npos) << dump;
  // The default has a value for each field by its type: an empty string, 0, false and an empty
  // table for an array.
  EXPECT_EQ(mLua.Run("return tostring(deq(sp:default('Person'), { name = '', age = 0, marital = false, children = {} "
                     "}))"),
            "true");
  // The second argument picks the side of a protocol. ping declares no request, so there is no
  // type to build a default from and the result is nil.
  EXPECT_EQ(mLua.Run("return tostring(deq(rpc:default('add', 'RESPONSE'), { sum = 0 })) .. ' ' .. "
                     "tostring(rpc:default('ping', 'REQUEST'))"),
            "true nil");
}

}  // namespace
}  // namespace skiff::test
