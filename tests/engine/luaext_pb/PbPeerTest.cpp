// pb against Debian's python3-protobuf on the same protoc-compiled schemas:
// bytes the Lua side encodes are parsed by Python (and shown back as a Lua
// table in pb's mapping), Python's re-serialization and Python-encoded JSON
// messages are decoded by the Lua side.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/luaext_pb/PbFixture.h"

namespace skiff::test {
namespace {

// The two sides meet only through files in the case folder, named by case number from 1. A test
// writes N.type with N.lua.bin or N.json, calls Peer once for the whole folder, then reads the
// N.view.lua and N.re.bin or the N.json.bin that Python left.
class PbPeerTest : public PbFixture {
 protected:
  void SetUp() override {
    PbFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (std::string(SKIFF_PB_PYTHON).empty()) GTEST_SKIP() << "python3 not found";
    std::string log = mDir.str() + "/check.log";
    // The import is tried in a separate run so that a missing package skips the tests instead of
    // failing them.
    if (RunCommand(std::string(SKIFF_PB_PYTHON) + " -c 'import google.protobuf'", log) != 0)
      GTEST_SKIP() << "python3-protobuf missing (tools/bootstrap installs it)";
    mPy = mDir.str() + "/py";
    mCases = mDir.str() + "/cases";
    // protoc does not create its output folder, so this has to exist before the --python_out call
    // below.
    std::filesystem::create_directories(mPy);
    std::filesystem::create_directories(mCases);
    ASSERT_EQ(Protoc("--python_out=" + mPy + " kinds2.proto kinds3.proto"), "");
    mLua.SetGlobal("CASES", mCases);
    // Decoded tables then hold just what the bytes carry. The expected tables list no defaults,
    // and the case that expects {} depends on this.
    ASSERT_EQ(Run("pb.option('no_default_values')"), "");
  }

  // Runs the Python side over the case folder; "" on success.
  std::string Peer() {
    std::string log = mDir.str() + "/peer.log";
    int status =
        RunCommand(std::string(SKIFF_PB_PYTHON) + " " + SKIFF_PB_TEST_DIR "/pb_peer.py " + mPy + " " + mCases, log);
    // Callers compare the result with "", so a failed run puts the script's own output into the
    // test report.
    return status == 0 ? "" : "pb_peer.py failed: " + ReadText(log);
  }

  std::string mPy;
  std::string mCases;
};

// value and expected are Lua source, not data, so a case can use expressions such as 2^60 or
// string.rep.
struct LuaCase {
  const char* type;
  const char* value;     // Lua table constructor, pb's mapping (oneof keys included)
  // Maps with several entries have no fixed order on the wire, so the case with two and three
  // entries sets this to false and is compared by content only.
  bool canonical;        // Python serializes to the very same bytes
  // Needed where encoding drops information: proto3 scalars at zero and empty lists are not
  // written, so that case reads back as {}.
  const char* expected;  // what Python sees and decoding gives, when not `value`
};

TEST_F(PbPeerTest, PythonReadsWhatLuaWritesAndBack) {
  // Several values sit at the edge of what a double holds: 18446744073709549568 is 2^64 - 2048,
  // the largest double below 2^64, and 9007199254740992 is 2^53. A set oneof member comes back
  // with an extra key naming it, as in choice = 'text', and the optional field maybe does the same
  // through _maybe, even at 0. Length prefixes grow at 128 and 16384 bytes, so the 300-byte string
  // needs two bytes and the 20000-byte name three. The 300 packed numbers take 1925 bytes, 1490 of
  // them for the 149 negative values at ten bytes each.
  const std::vector<LuaCase> cases = {
      {"p2.Scalars",
       "{f_double = -1.5e300, f_float = 0.375, f_int32 = -2147483648, f_int64 = -9007199254740992,"
       " f_uint32 = 4294967295, f_uint64 = 18446744073709549568, f_sint32 = -123456, f_sint64 = -1234567890123,"
       " f_fixed32 = 4000000000, f_fixed64 = 12345678901234567, f_sfixed32 = -5, f_sfixed64 = -6, f_bool = true,"
       " f_string = 'h\\195\\169llo', f_bytes = '\\0\\1\\2\\255', f_enum = 'BLUE'}",
       true, nullptr},
      {"p2.Scalars", "{f_int32 = 0, f_string = '', f_bool = false, f_enum = 'RED', f_double = 0, f_bytes = ''}", true,
       nullptr},
      {"p2.Repeats",
       "{plain = {1, -2, 300}, packed = {3, 270, 86942}, names = {'a', '', 'c'},"
       " items = {{f_int32 = 1}, {f_string = 'x'}, {}}, colors = {'GREEN', 'RED', 'BLUE'}, weights = {0.5, -2.25},"
       " deltas = {-1, 1, -9007199254740992}, flags = {true, false, true}, fx = {1, 4294967295}}",
       true, nullptr},
      {"p2.Tree",
       "{name = 'root', children = {{name = 'a', children = {{name = 'a1'}}}, {name = 'b', data = {f_int32 = 7}}},"
       " extra = {x = 42}}",
       true, nullptr},
      {"p3.Everything",
       "{i32 = -7, i64 = -9007199254740992, u32 = 4294967295, u64 = 9007199254740992, s32 = -2147483648,"
       " s64 = 9007199254740991, fx32 = 1, fx64 = 2^60, sfx32 = -2147483648, sfx64 = -2^62, f = -0.375, d = 1e-300,"
       " b = true, s = 'text', raw = '\\0\\255', mood = 'HAPPY', item = {id = 3, label = 'three'},"
       " nums = {1, -1, 0, 2147483647}, loose = {4, 5}, tags = {'x', 'y'}, items = {{id = 1}, {label = 'l'}},"
       " moods = {'HAPPY', 'SAD', 'MOOD_UNSET'}, counts = {a = 1}, by_id = {[7] = {id = 7, label = 'seven'}},"
       " names = {[-5000000000] = 'neg'}, flags = {[true] = 'SAD'}, blobs = {[4294967295] = '\\1\\2'},"
       " text = 'chosen', choice = 'text', maybe = 0, _maybe = 'maybe', old = {f_sint64 = -3}, zig = {-1, 0, 1}}",
       true, nullptr},
      {"p3.Everything",
       "{counts = {a = 1, b = 2, c = 3}, by_id = {[1] = {id = 1}, [2] = {id = 2, label = 'two'}},"
       " names = {[-5000000000] = 'neg', [5] = 'five'}, flags = {[true] = 'HAPPY', [false] = 'SAD'},"
       " blobs = {[1] = '\\0', [4294967295] = '\\255\\254'}}",
       false, nullptr},
      {"p3.Everything", "{boxed = {}, choice = 'boxed'}", true, nullptr},
      {"p3.Everything", "{number = -1, choice = 'number'}", true, nullptr},
      {"p3.Everything", "{i32 = 0, s = '', b = false, mood = 'MOOD_UNSET', d = 0, nums = {}, counts = {}}", true, "{}"},
      {"p3.Node", "{name = 'n1', next = {name = 'n2', leaf = {weight = 5, back = {name = 'n3'}}}}", true, nullptr},
      // Bodies needing two- and three-byte length prefixes, nested and packed.
      {"p2.Tree",
       "{name = 'root', data = {f_string = string.rep('x', 300)}, children = {{name = string.rep('y', 20000),"
       " children = {{data = {f_bytes = string.rep('\\255', 130)}}}}}}",
       true, nullptr},
      {"p3.Everything",
       "{nums = (function() local t = {} for i = 1, 300 do t[i] = i * 1000 - 150000 end return t end)()}", true,
       nullptr},
  };
  // The cases become one Lua table, so both the writing chunk and the checking chunks evaluate the
  // same source.
  std::string table = "LUA_CASES = {\n";
  for (const LuaCase& c : cases)
    table += std::string("  {type = '") + c.type + "', value = " + c.value +
             ", canonical = " + (c.canonical ? "true" : "false") +
             ", expected = " + (c.expected ? c.expected : c.value) + "},\n";
  table += "}\n";
  // LUA_CASES is a global and outlives this chunk; the checks below index it again. ipairs numbers
  // the files from 1, and the binary mode keeps the encoded bytes unchanged.
  ASSERT_EQ(Run(table + R"(
    for i, c in ipairs(LUA_CASES) do
      local f = assert(io.open(CASES .. '/' .. i .. '.type', 'w'))
      f:write(c.type)
      f:close()
      f = assert(io.open(CASES .. '/' .. i .. '.lua.bin', 'wb'))
      f:write(pb.encode(c.type, c.value))
      f:close()
    end
  )"),
            "");
  // Fatal on failure, because without Python's output files the loop below would only report
  // missing files.
  ASSERT_EQ(Peer(), "");
  // Counts from 1 to match the Lua index and the file names, hence cases[i - 1] on the C++ side.
  for (size_t i = 1; i <= cases.size(); ++i) {
    SCOPED_TRACE(std::string(cases[i - 1].type) + " " + cases[i - 1].value);
    // The view file is a Lua chunk that returns the table Python saw, so it tests the encoder
    // without using pb's decoder. Decoding Python's bytes then tests the decoder without using
    // pb's encoder. Bytes are compared as hex to keep a mismatch readable.
    EXPECT_EQ(Run("local i = " + std::to_string(i) + R"(
      local c = LUA_CASES[i]
      same(dofile(CASES .. '/' .. i .. '.view.lua'), c.expected, 'python sees')
      local function read(name)
        local f = assert(io.open(CASES .. '/' .. i .. name, 'rb'))
        local s = f:read('*a')
        f:close()
        return s
      end
      local mine, theirs = read('.lua.bin'), read('.re.bin')
      same(pb.decode(c.type, theirs), c.expected, 'decoding python bytes')
      if c.canonical then same(hex(mine), hex(theirs), 'same bytes') end
    )"),
              "");
  }
}

struct JsonCase {
  const char* type;
  const char* json;      // protobuf JSON, encoded by Python
  const char* expected;  // the Lua table decoding its bytes gives
};

TEST_F(PbPeerTest, LuaReadsWhatPythonWrites) {
  // Protobuf JSON writes 64-bit integers as strings, bytes as base64 and field names in camel
  // case, so byId arrives as by_id. The i64 value is -(2^53 + 1), which no double holds; the Lua
  // literal in the expected table rounds in the same way as the decoded number. An enum may come
  // as a number, so 2 in moods is 'SAD'. Fields with presence keep their zero values: the empty
  // text still sets choice, and b = false stays in p2.Defaults.
  const std::vector<JsonCase> cases = {
      {"p3.Everything",
       R"({"i32": -7, "i64": "-9007199254740993", "u64": "18446744073709551615", "s64": "-1", "fx64": "1",
           "sfx64": "-2", "f": 1.5, "d": "NaN", "raw": "AAH/", "mood": "SAD", "item": {"id": 1, "label": "x"},
           "nums": [1, -1, 2147483647], "loose": [9, 10], "moods": ["HAPPY", 2], "counts": {"k": 5},
           "byId": {"3": {"id": 3}}, "names": {"-1": "m"}, "flags": {"true": "HAPPY"}, "blobs": {"7": "AA=="},
           "number": 12, "maybe": 0, "zig": ["-5", 5]})",
       "{i32 = -7, i64 = -9007199254740993, u64 = 18446744073709551615, s64 = -1, fx64 = 1, sfx64 = -2, f = 1.5,"
       " d = 0/0, raw = '\\0\\1\\255', mood = 'SAD', item = {id = 1, label = 'x'}, nums = {1, -1, 2147483647},"
       " loose = {9, 10}, moods = {'HAPPY', 'SAD'}, counts = {k = 5}, by_id = {[3] = {id = 3}}, names = {[-1] = 'm'},"
       " flags = {[true] = 'HAPPY'}, blobs = {[7] = '\\0'}, number = 12, choice = 'number', maybe = 0,"
       " _maybe = 'maybe', zig = {-5, 5}}"},
      {"p3.Everything", R"({"text": ""})", "{text = '', choice = 'text'}"},
      {"p3.Everything", R"({"counts": {"a": 0}, "byId": {"0": {}}})", "{counts = {a = 0}, by_id = {[0] = {}}}"},
      {"p2.Tree", R"({"name": "r", "children": [{"name": "c", "data": {"fBool": true}}], "extra": {"x": 1}})",
       "{name = 'r', children = {{name = 'c', data = {f_bool = true}}}, extra = {x = 1}}"},
      {"p2.Repeats",
       R"({"plain": [1, 2], "packed": [3, 4], "colors": ["BLUE"], "weights": [1.25], "flags": [false], "fx": [7],
           "deltas": ["-3"], "items": [{"fEnum": "GREEN", "fSfixed64": "-9"}]})",
       "{plain = {1, 2}, packed = {3, 4}, colors = {'BLUE'}, weights = {1.25}, flags = {false}, fx = {7},"
       " deltas = {-3}, items = {{f_enum = 'GREEN', f_sfixed64 = -9}}}"},
      {"p2.Defaults", R"({"req": 1, "b": false})", "{req = 1, b = false}"},
  };
  std::string table = "JSON_CASES = {\n";
  for (size_t i = 0; i < cases.size(); ++i) {
    std::string stem = mCases + "/" + std::to_string(i + 1);
    // The temporary streams close at the end of each statement, so both files are complete before
    // Python starts.
    std::ofstream(stem + ".type") << cases[i].type;
    std::ofstream(stem + ".json") << cases[i].json;
    // The JSON stays out of the Lua table; Lua only sees the bytes that Python made from it.
    table += std::string("  {type = '") + cases[i].type + "', expected = " + cases[i].expected + "},\n";
  }
  table += "}\n";
  ASSERT_EQ(Peer(), "");
  ASSERT_EQ(Run(table), "");
  for (size_t i = 1; i <= cases.size(); ++i) {
    SCOPED_TRACE(cases[i - 1].json);
    // The first check reads bytes that pb had no part in. The second encodes the expected table
    // and decodes it again, so a value that can be read but not written back is caught too.
    EXPECT_EQ(Run("local i = " + std::to_string(i) + R"(
      local c = JSON_CASES[i]
      local f = assert(io.open(CASES .. '/' .. i .. '.json.bin', 'rb'))
      local bytes = f:read('*a')
      f:close()
      same(pb.decode(c.type, bytes), c.expected, 'decoded')
      -- and what Lua writes back decodes the same
      same(pb.decode(c.type, pb.encode(c.type, c.expected)), c.expected, 'round trip')
    )"),
              "");
  }
}

// The low-level writer builds a message field by field; Python must read it
// as the schema says, and the reader must walk Python's bytes back.
TEST_F(PbPeerTest, SliceAndBufferSpeakTheWireFormat) {
  // Each key is field number * 8 + wire type, written as a varint in front of the value. Field 16
  // is the first whose key, 128, needs two bytes. The wire type must suit the format letter: 0 for
  // varints, 1 for 8 bytes, 5 for 4 bytes and 2 for a value with a length prefix. FIELDS is a
  // global because the reading chunk uses it as its table of expected values.
  ASSERT_EQ(Run(R"(
    local buffer = require 'pb.buffer'
    -- field number, wire type, format, value
    FIELDS = {
      {1, 1, 'F', -1.5}, {2, 5, 'f', 0.375}, {3, 0, 'i', -5}, {4, 0, 'I', -9007199254740992},
      {5, 0, 'u', 4294967295}, {6, 0, 'U', '#18446744073709551615'}, {7, 0, 'j', -123456},
      {8, 0, 'J', -1234567890123}, {9, 5, 'x', 4000000000}, {10, 1, 'X', 2^60}, {11, 5, 'y', -5},
      {12, 1, 'Y', -6}, {13, 0, 'b', true}, {14, 2, 's', 'h\195\169llo'}, {15, 2, 's', '\0\1\255'},
      {16, 0, 'v', 2},
    }
    local b = buffer.new()
    for _, f in ipairs(FIELDS) do b:pack('v' .. f[3], f[1] * 8 + f[2], f[4]) end
    local out = assert(io.open(CASES .. '/1.type', 'w'))
    out:write('p2.Scalars')
    out:close()
    out = assert(io.open(CASES .. '/1.lua.bin', 'wb'))
    out:write(b:result())
    out:close()
  )"),
            "");
  ASSERT_EQ(Peer(), "");
  // The loop finds the format by the field number in each key, so it does not depend on the order
  // Python writes fields in. A number that is not in FIELDS makes field nil and ends in an error.
  // Comparing seen with #FIELDS catches fields that Python dropped, which the loop alone would
  // pass over.
  EXPECT_EQ(Run(R"(
    local slice = require 'pb.slice'
    same(dofile(CASES .. '/1.view.lua'),
         {f_double = -1.5, f_float = 0.375, f_int32 = -5, f_int64 = -9007199254740992, f_uint32 = 4294967295,
          f_uint64 = 18446744073709551615, f_sint32 = -123456, f_sint64 = -1234567890123, f_fixed32 = 4000000000,
          f_fixed64 = 2^60, f_sfixed32 = -5, f_sfixed64 = -6, f_bool = true, f_string = 'h\195\169llo',
          f_bytes = '\0\1\255', f_enum = 'BLUE'}, 'python sees')
    local f = assert(io.open(CASES .. '/1.re.bin', 'rb'))
    local s = slice.new(f:read('*a'))
    f:close()
    local fmt = {}
    for _, field in ipairs(FIELDS) do fmt[field[1]] = field end
    local seen = 0
    while #s > 0 do
      local key = s:unpack('v')
      local field = fmt[math.floor(key / 8)]
      same(key % 8, field[2], 'wire type')
      same(s:unpack(field[3]), field[4], 'field ' .. field[1])
      seen = seen + 1
    end
    same(seen, #FIELDS)
  )"),
            "");
}

}  // namespace
}  // namespace skiff::test
