// Bad input at every entry point gives a Lua error and never a crash: schema
// bytes, schema text, messages, nesting, and schema handles and slots.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/luaext_sproto/LuaTestState.h"

namespace skiff::test {
namespace {

// Feeds damaged schemas, schema text, messages and handles to the Lua API and checks that each
// ends in an expected error message. SetUp prepares the same globals for each test: sproto, core
// and the parsed schema sp. The table tests pass a chunk to mLua.Error, which itself fails the
// test if nothing is raised, and then search the message for a given part. The bulk tests loop
// inside Lua with pcall and return a list of surprises, so an empty string is the passing result.
class SprotoMalformedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mLua.SetString("SCHEMA", PERSON_DATA_SCHEMA);
    mLua.Run("sproto = require 'sproto'; core = require 'sproto.core'; sp = sproto.parse(SCHEMA)");
  }
  LuaTestState mLua;
};

// The binary schema of `.P { a 0 : integer  b 1 : string }` (+ `foo 1 { request P }`),
// with the entries (buildin, type, tag) of both fields and the request entry given.
const char* const A_FIELD = "02 00 01 00 02 00";
// Here 06 00 stands for buildin 2, as (2 + 1) * 2 = 6, 01 00 skips the type index, and 04 00
// stands for tag 1.
const char* const B_FIELD = "06 00 01 00 04 00";
// The length prefixes around the entries are constants. A replacement for a or b therefore has to
// be three words long and one for request a single word, or the schema would be broken in its
// lengths and not in the value under test.
std::string PSchema(const char* a = A_FIELD, const char* b = B_FIELD, const char* request = nullptr) {
  std::string types = std::string("39 00 00 00 35 00 00 00 02 00 00 00 00 00 01 00 00 00 50 26 00 00 00 ") +
                      "0F 00 00 00 04 00 00 00 " + a + " 01 00 00 00 61 0F 00 00 00 04 00 00 00 " + b +
                      " 01 00 00 00 62";
  // Without a request the outer message has one field word for the type array; with one it has
  // two, and the protocol array follows the types.
  if (!request) return "01 00 00 00 " + types;
  return "02 00 00 00 00 00 " + types + " 13 00 00 00 0F 00 00 00 03 00 00 00 04 00 " + request +
         " 03 00 00 00 66 6F 6F";
}

TEST_F(SprotoMalformedTest, BadSchemaBytesRaise) {
  // The unchanged bytes must load first, with and without the protocol. Otherwise the rejections
  // below could come from a mistake in PSchema and not from the altered entry.
  ASSERT_EQ(mLua.Run("return type(core.newproto(unhex '" + PSchema() + "'))"), "userdata");
  ASSERT_EQ(mLua.Run("return type(core.newproto(unhex '" + PSchema(A_FIELD, B_FIELD, "02 00") + "'))"), "userdata");
  // Inline words hold (n + 1) * 2, so 0C 00 is type index 5, 0A 00 is buildin 4, and a request of
  // 04 00 is type index 1 where only index 0 exists. Using 02 00 as the tag of b gives it tag 0,
  // which a already has.
  const std::string cases[] = {
      "",
      "01",
      "00 00",                                      // a group needs an entry
      "03 00 01 00 01 00 01 00",                    // ... and at most two
      "01 00 02 00",                                // inline where the type array goes
      "01 00 00 00 06 00 00 00 02 00 00 00 00 00",  // a type without a name
      "01 00 00 00 FF 00 00 00 35 00 00 00",        // array longer than the input
      PSchema("01 00 0C 00 02 00"),                 // type index 5 of 1
      PSchema("01 00 01 00 02 00"),                 // neither buildin nor type
      PSchema("0A 00 01 00 02 00"),                 // unknown buildin 4
      PSchema(A_FIELD, "06 00 01 00 02 00"),        // tag 0 twice
      PSchema(A_FIELD, B_FIELD, "04 00"),           // request type 1 of 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c);
    // The common prefix shows that the loader refused the bytes itself; an error from another
    // place would not contain it.
    EXPECT_NE(mLua.Error("core.newproto(unhex '" + c + "')").find("sproto: bad schema"), std::string::npos);
  }
  // Every truncation of a valid schema is caught.
  EXPECT_EQ(mLua.Run("local bin = unhex '" + PSchema(A_FIELD, B_FIELD, "02 00") +
                     R"('
    local loaded = {}
    for n = 0, #bin - 1 do
      local ok, err = pcall(core.newproto, bin:sub(1, n))
      if ok or not err:find("sproto: bad schema") then loaded[#loaded + 1] = n end
    end
    return table.concat(loaded, " "))"),
            "");
}

TEST_F(SprotoMalformedTest, BadSchemaTextRaisesWithItsLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {".A {\n  x 0 : integer\n  y : integer\n}", "schema:3: tag expected"},
      {".A {\n  x 0 : integer\n", "schema:3: '}' expected"},
      {".A { x 0 : Missing }", "undefined type Missing in A.x"},
      {".A { x 0 : integer  y 0 : string }", "redefined tag 0 in type A"},
      {".A { x 0 : integer  x 1 : string }", "redefined field x in type A"},
      {".A {} .A {}", "redefined type A"},
      {".A { k 0 : integer } .B { m 0 : *A() }", "needs exactly two fields"},
      {".A { k 0 : integer } .B { m 0 : *A(q) }", "key q is not a field of A"},
      {".A { k 0 : *integer } .B { m 0 : *A(k) }", "must be a built-in type"},
      {".A { k 0 : integer } .B { m 0 : A(k) }", "only arrays take a key"},
      {".A { s 0 : string(2) }", "only integer(n) takes digits"},
      {"foo 1 {} foo 2 {}", "redefined protocol foo"},
      {"foo 1 {} bar 1 {}", "redefined protocol tag 1"},
      {"foo 1 { request Missing }", "undefined type Missing in protocol foo"},
      {"foo 1 { request { a 0 : integer } request { b 0 : integer } }", "redefined request"},
      {".A { x 4294967296 : integer }", "tag 4294967296 too large in type A"},
      {"@", "type or protocol expected"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Passing the text through a global avoids quoting it inside a chunk, so line breaks reach the
    // parser unchanged.
    mLua.SetString("TEXT", c.text);
    const std::string err = mLua.Error("sproto.parse(TEXT)");
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

// The prefix loop calls decode through pcall and notes each length that decodes or raises an error
// without the sproto: prefix. The table after it holds messages that are complete but whose data
// doesn't fit the declared field.
TEST_F(SprotoMalformedTest, TruncatedAndMismatchedMessagesRaise) {
  // Every strict prefix of a valid message.
  EXPECT_EQ(mLua.Run(R"(
    local bin = sp:encode("Person", { name = "Bob", age = 40, children = { { name = "Alice", age = 13 } } })
    local bad = {}
    for n = 0, #bin - 1 do
      local ok, err = pcall(sp.decode, sp, "Person", bin:sub(1, n))
      if ok or not err:find("^sproto: ") then bad[#bad + 1] = n end
    end
    return table.concat(bad, " "))"),
            "");
  struct Case {
    const char* type;
    const char* bytes;
    const char* message;
  };
  // In the third case 03 00 skips name and age, so the one-byte chunk belongs to marital, which
  // has to be inline. A children chunk of 3 bytes is too short for even one 4-byte element length.
  // In the doubles case the width byte is 4 where 8 is needed, and the single double has a chunk
  // of only 4 bytes.
  const Case cases[] = {
      {"Person", "01 00 02 00", "Person.name: string expected"},  // inline string
      {"Person", "02 00 01 00 00 00 01 00 00 00 01", "Person.age: bad integer size"},
      {"Person", "02 00 03 00 00 00 01 00 00 00 01", "Person.marital: boolean expected"},
      {"Person", "02 00 05 00 04 00", "Person.children: array expected"},
      {"Person", "02 00 05 00 00 00 03 00 00 00 09 00 00", "Person.children: truncated array"},
      {"Person", "02 00 05 00 00 00 06 00 00 00 02 00 00 00 01 00", "truncated Person"},
      {"Data", "01 00 00 00 02 00 00 00 04 01", "Data.numbers: bad array element size"},
      {"Data", "01 00 00 00 05 00 00 00 03 01 02 03 04", "Data.numbers: bad array element size"},
      {"Data", "02 00 09 00 00 00 05 00 00 00 04 00 00 00 00", "Data.doubles: bad array element size"},
      {"Data", "02 00 07 00 00 00 04 00 00 00 00 00 00 00", "Data.double: bad double size"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    const std::string err = mLua.Error(std::string("sp:decode('") + c.type + "', unhex '" + c.bytes + "')");
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

// The samples are three valid messages, 300 random strings of up to 64 bytes, and copies of the
// valid ones with one byte replaced. When decoding succeeds, err holds the decoded table, which is
// why it is handed to encode. At most five unexpected errors are kept, to limit the output. An
// empty string counts as true in Lua, so the last line returns "no mutations" only when none were
// made, and the test can't pass without them. The fixed seed repeats the same random strings.
TEST_F(SprotoMalformedTest, GarbageAndMutatedMessagesNeverCrash) {
  // Random bytes and single-byte mutations of valid messages, plain and packed;
  // any failure must be one of the decoder's own errors.
  EXPECT_EQ(mLua.Run(R"(
    math.randomseed(11)
    local samples = {
      sp:encode("Person", { name = "Bob", age = 40, children = { { name = "Alice", age = 13, marital = true } } }),
      sp:encode("Data", { numbers = { 1, 2^40 }, bools = { true }, double = 1.5, doubles = { 2 }, fpn = 3.25 }),
      sp:encode("S", { names = { "a", "", "xyz" } }),
    }
    for _ = 1, 300 do
      local t = {}
      for i = 1, math.random(0, 64) do t[i] = string.char(math.random(0, 255)) end
      samples[#samples + 1] = table.concat(t)
    end
    local n = #samples
    for i = 1, 3 do
      local s = samples[i]
      for pos = 1, #s do
        for _, b in ipairs { 0, 1, 2, 0x7F, 0xFF } do
          samples[#samples + 1] = s:sub(1, pos - 1) .. string.char(b) .. s:sub(pos + 1)
        end
      end
    end
    local odd = {}
    for _, s in ipairs(samples) do
      for _, tname in ipairs { "Person", "Data", "S" } do
        for _, f in ipairs { sp.decode, sp.pdecode } do
          local ok, err = pcall(f, sp, tname, s)
          if ok then
            -- whatever decodes can be encoded again (or is refused cleanly)
            ok, err = pcall(sp.encode, sp, tname, err)
          end
          if not ok and not (err:find("^sproto: ") or err == "Invalid unpack stream") and #odd < 5 then
            odd[#odd + 1] = err
          end
        end
      end
    end
    return #samples - n > 0 and table.concat(odd, "\n") or "no mutations")"),
            "");
}

TEST_F(SprotoMalformedTest, NestingIsBounded) {
  // Each level wraps bin in a message whose words are 05 00, which skips three tags, and 00 00 for
  // children. Two lengths follow: the chunk, which is #bin + 4, and its single element, #bin. A
  // level adds 14 bytes, so nested(2000) has 28002, well within the three bytes that u32 fills.
  mLua.Run(R"(
    local function u32(n) return string.char(n % 256, math.floor(n / 256) % 256, math.floor(n / 65536) % 256, 0) end
    -- Person { children = { inner } }, built by hand past the encoder's limit
    function nested(depth)
      local bin = "\0\0"
      for _ = 1, depth do bin = "\2\0\5\0\0\0" .. u32(#bin + 4) .. u32(#bin) .. bin end
      return bin
    end
  )");
  // 60 levels stay below the limit of 64, and the returned count must cover the whole input. This
  // also shows that the hand-built form is valid, so the errors for deeper input come from the
  // depth.
  EXPECT_EQ(mLua.Run("local t, n = sp:decode('Person', nested(60)) return n == #nested(60)"), "true");
  EXPECT_NE(mLua.Error("sp:decode('Person', nested(100))").find("nested deeper than 64"), std::string::npos);
  EXPECT_NE(mLua.Error("sp:decode('Person', nested(2000))").find("nested deeper than 64"), std::string::npos);
}

TEST_F(SprotoMalformedTest, HandlesAndSlotsAreChecked) {
  struct Case {
    const char* code;
    const char* message;
  };
  // The cases run in order on one state. The check that slot 5 is empty follows the case that
  // saves a schema there and deletes it. For slot 6 the do block ends the scope of s before the
  // collections, so nothing but the slot refers to the schema, and the slot must not keep it
  // alive.
  const Case cases[] = {
      {"core.saveproto(sp.__cobj, 16)", "slot 16 outside 0..15"},
      {"core.saveproto(sp.__cobj, -1)", "slot -1 outside 0..15"},
      {"core.loadproto(15)", "slot 15 is empty"},
      {"core.loadproto(99)", "slot 99 outside 0..15"},
      {"core.querytype(nil, 'Person')", "userdata expected"},
      {"core.encode(nil, {})", "userdata expected"},
      {"core.decode(core.querytype(sp.__cobj, 'Person'), 12)", "string expected"},
      {"core.unpack({})", "string expected"},
      // A released schema is no longer accepted, and its slot is cleared.
      {"local c = core.newproto(require('sprotoparser').parse('.A {}')) core.saveproto(c, 5) core.deleteproto(c) "
       "core.deleteproto(c) core.querytype(c, 'A')",
       "not a live sproto schema"},
      {"core.loadproto(5)", "slot 5 is empty"},
      // A collected schema object releases its C schema.
      {"do local s = sproto.parse('.A {}') core.saveproto(s.__cobj, 6) end collectgarbage() collectgarbage() "
       "core.loadproto(6)",
       "slot 6 is empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string err = mLua.Error(c.code);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
  // Slots hand the same schema to another owner.
  EXPECT_EQ(mLua.Run("core.saveproto(sp.__cobj, 0) local s = sproto.sharenew(core.loadproto(0)) "
                     "return hex(s:encode('Person', { age = 13 }))"),
            "02 00 01 00 1C 00");
}

}  // namespace
}  // namespace skiff::test
