// sproto.core called wrongly: every function refuses wrong argument kinds,
// foreign userdata, handles of the other kind, handles of released schemas
// and impossible sizes with an error naming it, and never follows a handle
// that is not alive.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/luaext_sproto/LuaTestState.h"

namespace skiff::test {
namespace {

// Every test gets its own Lua state with a live schema and type (sp, st), a released pair (dead,
// deadType) and a userdata that sproto never made (foreign).
class SprotoMisuseTest : public ::testing::Test {
 protected:
  // The names are Lua globals on purpose, because each case is a separate chunk that could not see
  // locals. deadType has to be queried before its schema is deleted, since a released schema
  // refuses querytype. Both schemas are parsed from the same BIN, so bytes encoded with a type of
  // one can be decoded with st.
  void SetUp() override {
    mLua.Run(R"(
      core = require 'sproto.core'
      parser = require 'sprotoparser'
      BIN = parser.parse('.A { a 0 : integer  b 1 : string  c 2 : *A }  foo 1 { request A }')
      sp = core.newproto(BIN)
      st = core.querytype(sp, 'A')
      dead = core.newproto(BIN)
      deadType = core.querytype(dead, 'A')
      core.deleteproto(dead)
      foreign = newproxy()
    )");
  }
  // Only sp is still alive here; dead was released in SetUp, and schemas made inside a test are
  // released by that test.
  void TearDown() override { mLua.Run("core.deleteproto(sp)"); }
  LuaTestState mLua;
};

// The rows show the order of the checks. newproxy() makes a full userdata and fails on its kind,
// hence the odd "userdata expected, got userdata", while a schema passed as a type has the right
// kind and fails later as not live. For pack(sp, -1) the size is reported, so it is checked before
// the pointer is recognised as a handle; unpack(st, 8) has a possible size and reaches the handle
// check.
TEST_F(SprotoMisuseTest, EveryFunctionRefusesBadArguments) {
  struct Case {
    const char* code;
    // Matched as a substring, so a row may leave out the argument prefix or stop before wording it
    // does not want to fix, as the row for saveproto with 2^40 does.
    const char* message;
  };
  // Numbers fail in two ways: NaN (0/0) and 1.5 are not integers, while infinity, -1 and 2^31 are
  // reported as outside the range. A string needs no size, but a pointer does, so decode(st, sp)
  // complains about the missing argument 3.
  const Case cases[] = {
      // wrong kinds
      {"core.newproto({})", "bad argument #1 to 'sproto.core.newproto' (string expected, got table)"},
      {"core.deleteproto('x')", "bad argument #1 to 'sproto.core.deleteproto' (userdata expected, got string)"},
      {"core.dumpproto(nil)", "bad argument #1 to 'sproto.core.dumpproto' (userdata expected, got nil)"},
      {"core.querytype(sp, {})", "bad argument #2 to 'sproto.core.querytype' (string expected, got table)"},
      {"core.encode(st, 'x')", "bad argument #2 to 'sproto.core.encode' (table expected, got string)"},
      {"core.decode(st)", "bad argument #2 to 'sproto.core.decode' (string expected, got no value)"},
      {"core.pack(true)", "bad argument #1 to 'sproto.core.pack' (string expected, got boolean)"},
      {"core.protocol(sp, {})", "bad argument #2 to 'sproto.core.protocol' (string expected, got table)"},
      {"core.saveproto(sp, 'x')", "bad argument #2 to 'sproto.core.saveproto' (number expected, got string)"},
      {"core.loadproto(0/0)", "bad argument #1 to 'sproto.core.loadproto' (integer expected"},
      {"core.loadproto(1/0)", "bad argument #1 to 'sproto.core.loadproto' (inf is outside"},
      {"core.saveproto(sp, 2^40)", "bad argument #2 to 'sproto.core.saveproto' ("},
      {"core.saveproto(sp, 1.5)", "integer expected"},
      {"core.default('x')", "bad argument #1 to 'sproto.core.default' (userdata expected, got string)"},
      // foreign userdata and handles of the other kind
      {"core.encode(foreign, {})", "userdata expected, got userdata"},
      {"core.querytype(foreign, 'A')", "userdata expected, got userdata"},
      {"core.encode(sp, {})", "bad argument #1 to 'sproto.core.encode' (not a live sproto type)"},
      {"core.decode(sp, '')", "bad argument #1 to 'sproto.core.decode' (not a live sproto type)"},
      {"core.default(sp)", "bad argument #1 to 'sproto.core.default' (not a live sproto type)"},
      {"core.querytype(st, 'A')", "bad argument #1 to 'sproto.core.querytype' (not a live sproto schema)"},
      {"core.protocol(st, 1)", "bad argument #1 to 'sproto.core.protocol' (not a live sproto schema)"},
      {"core.saveproto(st, 1)", "bad argument #1 to 'sproto.core.saveproto' (not a live sproto schema)"},
      {"core.dumpproto(st)", "not a live sproto schema"},
      // handles of a released schema
      {"core.encode(deadType, {})", "bad argument #1 to 'sproto.core.encode' (not a live sproto type)"},
      {"core.decode(deadType, '')", "not a live sproto type"},
      {"core.default(deadType)", "not a live sproto type"},
      {"core.querytype(dead, 'A')", "not a live sproto schema"},
      {"core.protocol(dead, 'foo')", "not a live sproto schema"},
      // pointer + size: no handle as data, no impossible size
      {"core.decode(st, sp, 8)", "(a sproto handle is not message data)"},
      {"core.unpack(st, 8)", "a sproto handle is not message data"},
      {"core.pack(sp, -1)", "bad argument #2 to 'sproto.core.pack' (-1 is outside"},
      {"core.pack(sp, 2^31)", "is outside"},
      {"core.unpack(sp, 0/0)", "integer expected"},
      {"core.decode(st, sp, 1.5)", "integer expected"},
      {"core.decode(st, sp)", "bad argument #3 to 'sproto.core.decode' (number expected, got no value)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // The message is kept so that a failed match prints what Lua really raised.
    const std::string err = mLua.Error(c.code);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
  // A second release of a dead or foreign handle stays harmless.
  EXPECT_EQ(mLua.Run("core.deleteproto(dead) core.deleteproto(deadType) return 'ok'"), "ok");
}

// The first lookup releases the schema and later lookups release it again, which has to stay
// harmless while encode is still using the type. The value 5 for a must survive into bytes, which
// are decoded with st because t is dead by then. In the second part the error leaves encode early,
// yet t must be just as dead afterwards. tostring takes only the first result of pcall, so "false"
// means that core.default refused t.
TEST_F(SprotoMisuseTest, ASchemaReleasedDuringACallLivesUntilItEnds) {
  // The table's __index releases the schema while the encoder walks its type.
  EXPECT_EQ(mLua.Run(R"(
    local c = core.newproto(BIN)
    local t = core.querytype(c, 'A')
    local value = setmetatable({}, {__index = function(_, k)
      core.deleteproto(c)
      return k == 'a' and 5 or nil
    end})
    local bytes = core.encode(t, value)
    assert(not pcall(core.encode, t, {}), 'the type outlived its schema')
    local again = core.decode(st, bytes)
    return again.a
  )"),
            "5");
  // Same during a nested encode raising: the pin goes with the error.
  EXPECT_EQ(mLua.Run(R"(
    local c = core.newproto(BIN)
    local t = core.querytype(c, 'A')
    local ok, err = pcall(core.encode, t, setmetatable({}, {__index = function()
      core.deleteproto(c)
      error('stop')
    end}))
    assert(not ok and err:find('stop'), err)
    return tostring(pcall(core.default, t))
  )"),
            "false");
}

}  // namespace
}  // namespace skiff::test
