// struct, pb and pb's low-level modules called wrongly: wrong argument
// kinds, foreign userdata, objects of the other module, impossible sizes,
// positions and numbers (NaN, infinities) each raise an error naming the
// function, and the objects stay usable afterwards.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/luaext_pb/PbFixture.h"

namespace skiff::test {
namespace {

using Cases = std::vector<std::pair<const char*, const char*>>;

// Each case runs as its own chunk, but all cases of a test share S and B in one Lua state.
// Expected texts such as "position 4" or "the 2 bytes" hold only while both objects keep their
// initial content and cursor, so a new case must not change them by succeeding.
class MisuseTest : public PbFixture {
 protected:
  void SetUp() override {
    PbFixture::SetUp();
    // GTEST_SKIP and ASSERT in the base SetUp return only from that function, so its outcome has
    // to be tested here before going on.
    if (IsSkipped() || HasFatalFailure()) return;
    // The names are globals because a local would end with this chunk, out of reach of the case
    // chunks. newproxy(true) gives a userdata with its own metatable, so being a userdata with a
    // metatable is not enough to pass as a pb object. The bytes 8, 1 form a complete message: key
    // 8 is field 1 * 8 + wire type 0, then comes the varint 1.
    ASSERT_EQ(Run(R"(
      slice, buffer, conv, pbio = require 'pb.slice', require 'pb.buffer', require 'pb.conv', require 'pb.io'
      foreign = newproxy(true)
      S = slice.new('\8\1')
      B = buffer.new('\8\1')
    )"),
              "");
  }

  // Runs the whole list, then tests S and B once. The cursor must still be at 1 with 2 bytes left,
  // and B must still decode to {a = 1}; a call that consumed part of S before failing would show
  // as a later position or a shorter length.
  void Check(const Cases& cases) {
    for (const auto& [call, text] : cases) {
      // The cases share one EXPECT line, so the trace is what tells which call failed.
      SCOPED_TRACE(call);
      // The call is pasted as a statement into a Lua function body, so it must be a function call
      // and not a bare expression. The text lands between double quotes and cannot contain an
      // unescaped one. It is searched as a plain substring, so a case may give only the fragment
      // that matters.
      EXPECT_EQ(Run(std::string("fails(\"") + text + "\", function() " + call + " end)"), "");
    }
    // Nothing above damaged the shared objects.
    EXPECT_EQ(Run("same({S:unpack('@'), #S, B:result()}, {1, 2, '\\8\\1'}) same(pb.decode('p2.A', B), {a = 1})"), "");
  }
};

TEST_F(MisuseTest, Struct) {
  // The format is argument 1, so the infinity in the 'bI' case, its second value, is reported as
  // #3. Positions fail in stages: NaN and 1.5 are not integers, -2^60 and infinity are outside the
  // accepted range, while 2^40 passes both tests and fails only because the data is 4 bytes long.
  // Counts do the same: 99999999999 is refused while reading the format, 2000000000 is accepted
  // there and then exceeds the data.
  Check({
      {"struct.pack({})", "bad argument #1 to 'struct.pack' (string expected, got table)"},
      {"struct.pack('i', {})", "bad argument #2 to 'struct.pack' (number expected, got table)"},
      {"struct.pack('i', foreign)", "bad argument #2 to 'struct.pack' (number expected, got userdata)"},
      {"struct.pack('s', nil)", "bad argument #2 to 'struct.pack' (string expected, got nil)"},
      {"struct.pack('c99999999999', 'x')", "struct.pack: count too large"},
      {"struct.pack('i', 0/0)", "bad argument #2 to 'struct.pack' (number nan has no integer representation)"},
      {"struct.pack('bI', 1, -1/0)", "bad argument #3 to 'struct.pack' (number -inf has no integer representation)"},
      {"struct.pack('q')", "struct.pack: invalid format option 'q'"},
      {"struct.unpack('i')", "bad argument #2 to 'struct.unpack' (string expected, got no value)"},
      {"struct.unpack('i', 'abcd', 0/0)", "bad argument #3 to 'struct.unpack' (integer expected"},
      {"struct.unpack('i', 'abcd', 1/0)", "bad argument #3 to 'struct.unpack' (inf is outside"},
      {"struct.unpack('i', 'abcd', -2^60)", "is outside"},
      {"struct.unpack('i', 'abcd', 1.5)", "integer expected"},
      {"struct.unpack('i', 'abcd', {})", "number expected, got table"},
      {"struct.unpack('i', 'abcd', 2^40)", "struct.unpack: data string too short"},
      {"struct.unpack('c2000000000', 'abcd')", "struct.unpack: data string too short"},
      {"struct.size(foreign)", "bad argument #1 to 'struct.size' (string expected, got userdata)"},
      {"struct.size('!3')", "struct.size: alignment 3 is not a power of 2"},
  });
  // Floats beyond the single range become infinities, as in C on IEEE.
  EXPECT_EQ(Run("same(struct.unpack('<f', struct.pack('<f', 1e300)), 1/0) "
                "same(struct.unpack('<f', struct.pack('<f', -1e39)), -1/0)"),
            "");
}

TEST_F(MisuseTest, Pb) {
  // S and B are genuine pb objects but the wrong kind for the arguments they are given to, which
  // foreign alone would not cover. A missing argument and an explicit wrong one are separate
  // cases: pb.encode without a value asks for one, while a table as its first argument is reported
  // by type. Byte 128 has the continuation bit set and nothing after it, so the varint starting at
  // offset 1 never ends.
  Check({
      {"pb.load({})", "bad argument #1 to 'pb.load' (string/buffer/slice expected, got table)"},
      {"pb.load(foreign)", "bad argument #1 to 'pb.load' (string/buffer/slice expected, got userdata)"},
      {"pb.loadfile(nil)", "bad argument #1 to 'pb.loadfile' (string expected, got nil)"},
      {"pb.clear({})", "bad argument #1 to 'pb.clear' (string expected, got table)"},
      {"pb.encode('p2.A')", "bad argument #2 to 'pb.encode' (value expected)"},
      {"pb.encode({}, {})", "bad argument #1 to 'pb.encode' (string expected, got table)"},
      {"pb.encode('p2.A', {}, S)", "bad argument #3 to 'pb.encode' (pb.Buffer expected, got userdata)"},
      {"pb.encode('p2.A', {}, foreign)", "pb.Buffer expected, got userdata"},
      {"pb.decode('p2.A', foreign)", "bad argument #2 to 'pb.decode' (string/buffer/slice expected, got userdata)"},
      {"pb.decode('p2.A', '', 5)", "bad argument #3 to 'pb.decode' (table expected, got number)"},
      {"pb.type({})", "bad argument #1 to 'pb.type' (string expected, got table)"},
      {"pb.field('p2.A', {})", "bad argument #2 to 'pb.field' (string expected, got table)"},
      {"pb.fields('p2.Nope')", "bad argument #1 to 'pb.fields' (type 'p2.Nope' does not exists)"},
      {"pb.typefmt({})", "bad argument #1 to 'pb.typefmt' (string expected, got table)"},
      {"pb.enum('p2.A', 1)", "bad argument #1 to 'pb.enum' (type '.p2.A' is not an enum)"},
      {"pb.enum('p2.Color', {})", "bad argument #2 to 'pb.enum' (string expected, got table)"},
      {"pb.defaults('p2.A', 5)", "bad argument #2 to 'pb.defaults' (table expected, got number)"},
      {"pb.defaults('*map', 'x')", "bad argument #2 to 'pb.defaults' (table expected, got string)"},
      {"pb.hook('p2.A', 5)", "bad argument #2 to 'pb.hook' (function expected, got number)"},
      {"pb.encode_hook('p2.A', {})", "bad argument #2 to 'pb.encode_hook' (function expected, got table)"},
      {"pb.option(nil)", "bad argument #1 to 'pb.option' (string expected, got nil)"},
      {"pb.state(foreign)", "bad argument #1 to 'pb.state' (pb.State expected, got userdata)"},
      {"pb.state(B)", "pb.State expected, got userdata"},
      {"pb.tohex({})", "bad argument #1 to 'pb.tohex' (string/buffer/slice expected, got table)"},
      {"pb.pack({})", "bad argument #1 to 'pb.pack' (string expected, got table)"},
      {"pb.pack('v', 0/0)", "bad argument #2 to 'pb.pack' (number nan has no 64-bit integer form)"},
      {"pb.unpack('', {})", "bad argument #2 to 'pb.unpack' (string expected, got table)"},
      {"pb.unpack(foreign, 'v')", "bad argument #1 to 'pb.unpack' (string/buffer/slice expected, got userdata)"},
      {"pb.unpack('\\128', 'v')", "pb.unpack: invalid varint at offset 1"},
  });
  // NaN and infinities have no integer form: lookups find nothing, fields
  // refuse them (finite values beyond 64 bits saturate, see PbTest).
  EXPECT_EQ(Run("same({pb.enum('p2.Color', 0/0), pb.enum('p2.Color', 1/0), pb.enum('p2.Color', 2^40)}, {}) "
                "same({pb.field('p2.A', 1/0)}, {}) same(pb.enum('p2.Color', 2.5), 'BLUE')"),
            "");
  // These values pass the argument checks and fail only once the encoder reaches the field, so the
  // message names the field instead of an argument number. In nums the first element is valid and
  // the second fails, which shows that elements are checked one by one. The enum field has its own
  // wording.
  const Cases encode = {
      {"pb.encode('p2.A', {a = 0/0})", "integer expected for field 'a', got nan"},
      {"pb.encode('p3.Everything', {i32 = 0/0})", "integer expected for field 'i32', got nan"},
      {"pb.encode('p3.Everything', {u64 = 1/0})", "integer expected for field 'u64', got inf"},
      {"pb.encode('p3.Everything', {nums = {1, -1/0}})", "integer expected for field 'nums', got -inf"},
      {"pb.encode('p3.Everything', {mood = 0/0})", "invalid enum value nan for field 'mood'"},
  };
  // The closing check in Check now follows encodes that broke off midway, so it also shows that pb
  // still decodes after them.
  Check(encode);
  // Floats beyond the single range become infinities.
  EXPECT_EQ(Run("same(pb.decode('p3.Everything', pb.encode('p3.Everything', {f = -1e300})).f, -1/0)"), "");
}

// For calls with a colon the object is argument 1, so the first visible argument is reported as
// #2. Calls with a dot, such as S.unpack(B, 'v'), are how a wrong object gets into the place of
// self.
TEST_F(MisuseTest, SliceBufferConvIo) {
  // S holds 2 bytes with its cursor at 1, so '+' with 3 gives position 4 and with -1 gives 0;
  // 'vvv' reads two varints and fails at offset 3. A count of 2^53 is an acceptable integer but
  // runs out of bytes, while -1 is refused outright. Near -2^63 doubles are 2^11 apart, so -2^63 -
  // 2^11 is the first one below the 64-bit range. In '(#' the bracket opens at offset 2, after B's
  // own bytes, so offset 0 lies before it.
  Check({
      {"slice.new({})", "bad argument #1 to 'pb.slice.new' (string/buffer/slice expected, got table)"},
      {"slice.new('abc', 0/0)", "bad argument #2 to 'pb.slice.new' (integer expected"},
      {"slice.new('abc', 1, 2^60)", "bad argument #3 to 'pb.slice.new' ("},
      {"S.unpack(B, 'v')", "bad argument #1 to 'pb.slice.unpack' (pb.Slice expected, got userdata)"},
      {"S.unpack(foreign, 'v')", "pb.Slice expected, got userdata"},
      {"S.unpack(nil, 'v')", "pb.Slice expected, got nil"},
      {"S:unpack({})", "bad argument #2 to 'pb.slice.unpack' (string expected, got table)"},
      {"S:unpack('Q')", "pb.slice.unpack: invalid format option 'Q'"},
      {"S:unpack('c', -1)", "bad argument #3 to 'pb.slice.unpack' (-1 is outside"},
      {"S:unpack('c', 2^53)", "un-finished bytes"},
      {"S:unpack('c', 1/0)", "is outside"},
      {"S:unpack('*', 0)", "pb.slice.unpack: position 0 outside the view"},
      {"S:unpack('+', 3)", "position 4 outside the view"},
      {"S:unpack('+', -1)", "position 0 outside the view"},
      {"S:unpack('*')", "bad argument #3 to 'pb.slice.unpack' (number expected, got no value)"},
      {"S:unpack('vvv')", "invalid varint at offset 3"},
      {"S:level('x')", "bad argument #2 to 'pb.slice.level' (number expected, got string)"},
      {"S:leave(-1)", "bad argument #2 to 'pb.slice.leave' (-1 is outside"},
      {"S:enter(0/0)", "bad argument #2 to 'pb.slice.enter' (integer expected"},
      {"S:result(1, {})", "bad argument #3 to 'pb.slice.result' (number expected, got table)"},
      {"S:reset({})", "bad argument #2 to 'pb.slice.reset' (string/buffer/slice expected, got table)"},
      {"S.delete(B)", "bad argument #1 to 'pb.slice.delete' (pb.Slice expected, got userdata)"},
      {"buffer.new({})", "bad argument #2 to 'pb.buffer.new' (string/buffer/slice expected, got table)"},
      {"B.pack(S, 'v', 1)", "bad argument #1 to 'pb.buffer.pack' (pb.Buffer expected, got userdata)"},
      {"B:pack('v')", "bad argument #3 to 'pb.buffer.pack' (number expected, got no value)"},
      {"B:pack('v', 1/0)", "number inf has no 64-bit integer form"},
      {"B:pack('v', 2^64)", "has no 64-bit integer form"},
      {"B:pack('v', -2^63 - 2^11)", "has no 64-bit integer form"},
      {"B:pack('v', '#a')", "integer text expected, got '#a'"},
      {"B:pack('i', 2^32)", "4294967296 has no 32-bit integer form"},
      {"B:pack('d', -2^31 - 1)", "has no 32-bit integer form"},
      {"B:pack('s', 5)", "string/buffer/slice expected, got number"},
      {"B:pack('b', 'x')", "boolean expected, got string"},
      {"B:pack('#', 99)", "bad argument #3 to 'pb.buffer.pack' (offset 99 beyond the 2 bytes)"},
      {"B:pack('#', -1)", "-1 is outside"},
      {"B:pack('(#', 0)", "offset before the open '('"},
      {"B:pack(string.rep('(', 101))", "nested deeper than 100"},
      {"B:pack('z')", "pb.buffer.pack: invalid format option 'z'"},
      {"B:result(0/0)", "bad argument #2 to 'pb.buffer.result' (integer expected"},
      {"B:tohex(1, 1/0)", "bad argument #3 to 'pb.buffer.tohex' (inf is outside"},
      {"B.reset(foreign)", "bad argument #1 to 'pb.buffer.reset' (pb.Buffer expected, got userdata)"},
      {"B.delete(S)", "pb.Buffer expected, got userdata"},
      {"conv.encode_int32(0/0)", "bad argument #1 to 'pb.conv.encode_int32' (number nan has no 64-bit integer form)"},
      {"conv.encode_int32(2^32)", "has no 32-bit integer form"},
      {"conv.decode_sint64(1/0)", "no 64-bit integer form"},
      {"conv.encode_float('x')", "bad argument #1 to 'pb.conv.encode_float' (number expected, got string)"},
      {"conv.decode_double({})", "bad argument #1 to 'pb.conv.decode_double' (number expected, got table)"},
      {"pbio.read({})", "bad argument #1 to 'pb.io.read' (string expected, got table)"},
      {"pbio.dump(nil, 'x')", "bad argument #1 to 'pb.io.dump' (string expected, got nil)"},
      {"pbio.dump(DIR .. '/x', {})", "bad argument #2 to 'pb.io.dump' (string/buffer/slice expected, got table)"},
      {"pbio.write(foreign)", "bad argument #1 to 'pb.io.write' (string/buffer/slice expected, got userdata)"},
  });
  // Out-of-range positions clamp like string.sub, as everywhere in Lua.
  EXPECT_EQ(Run("same({slice.new('abc', -99, 99):result(), B:result(-99, 99), S:result(5)}, {'abc', '\\8\\1', ''})"),
            "");
}

}  // namespace
}  // namespace skiff::test
