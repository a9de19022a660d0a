// pb's low-level modules (pb.slice, pb.buffer, pb.conv, pb.io) and the
// high-level functions taking their objects: wire examples worked out by
// hand, views and cursors, failed calls leaving objects unchanged.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/luaext_pb/PbFixture.h"

namespace skiff::test {
namespace {

class PbLowLevelTest : public PbFixture {
 protected:
  void SetUp() override {
    PbFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(Run("slice, buffer, conv, pbio = require 'pb.slice', require 'pb.buffer', require 'pb.conv', "
                  "require 'pb.io'"),
              "");
  }
};

// fmt and hex are pasted between single quotes in Lua source and args is pasted bare, so a text
// argument brings its own quotes.
struct PackCase {
  const char* fmt;
  const char* args;  // Lua expressions
  const char* hex;
};

TEST_F(PbLowLevelTest, BufferPackWritesWireBytes) {
  // A varint holds 7 bits per byte, lowest first: 150 is 1 * 128 + 22, so 22 + 128 gives 96 and
  // then 01. 'i' extends -1 to 64 bits and needs ten bytes, while 'j' maps it to 1 first. Brackets
  // put the body's length in front: in '(v(v))' the inner part is 01 02, making the outer body 3
  // bytes. '#' does this afterwards from a given offset: after 09 01 02, offset 1 leaves two bytes
  // behind it, giving 09 02 01 02.
  const std::vector<PackCase> cases = {
      {"v", "1", "01"},
      {"v", "150", "96 01"},
      {"v", "300", "AC 02"},
      {"i", "-1", "FF FF FF FF FF FF FF FF FF 01"},
      {"vI", "8, 0xFFFFFFFFF", "08 FF FF FF FF FF 01"},
      {"U", "'#18446744073709551615'", "FF FF FF FF FF FF FF FF FF 01"},
      {"I", "'-#0x1'", "FF FF FF FF FF FF FF FF FF 01"},
      {"u", "4294967295", "FF FF FF FF 0F"},
      {"j", "-1", "01"},
      {"j", "-2147483648", "FF FF FF FF 0F"},
      {"J", "2147483647", "FE FF FF FF 0F"},
      {"bb", "true, false", "01 00"},
      {"d", "1", "01 00 00 00"},
      {"y", "-2", "FE FF FF FF"},
      {"q", "-1", "FF FF FF FF FF FF FF FF"},
      {"X", "2^60", "00 00 00 00 00 00 00 10"},
      {"f", "1.5", "00 00 C0 3F"},
      {"f", "1e300", "00 00 80 7F"},  // beyond the float range: infinity
      {"F", "-2", "00 00 00 00 00 00 00 C0"},
      {"s", "'testing'", "07 74 65 73 74 69 6E 67"},
      {"c", "'ab'", "61 62"},
      {"(vvv)", "1, 2, 3", "03 01 02 03"},
      {"v(vvv)", "4 * 8 + 2, 3, 270, 86942", "22 06 03 8E 02 9E A7 05"},
      {"(v(v))", "1, 2", "03 01 01 02"},
      {"vvv#", "9, 1, 2, 1", "09 02 01 02"},
      {"", "", ""},
  };
  for (const PackCase& c : cases) {
    SCOPED_TRACE(c.fmt);
    // The leading comma is added only when there are arguments; the empty format would otherwise
    // produce invalid Lua.
    std::string args = *c.args ? std::string(", ") + c.args : "";
    // Each case runs twice, through a buffer's pack and through pb.pack, so the two must agree;
    // the assert also holds pack to returning its buffer, which chained calls need.
    EXPECT_EQ(
        Run(std::string("local b = buffer.new() assert(b:pack('") + c.fmt + "'" + args + ") == b) same(b:tohex(), '" +
            c.hex + "') same(pb.tohex(pb.pack('" + c.fmt + "'" + args + ")), '" + c.hex + "')"),
        "");
  }
  // A body longer than 127 bytes moves up for a two-byte length.
  EXPECT_EQ(Run("local b = buffer.new():pack('(c)', string.rep('x', 200)) "
                "same(b:tohex(1, 3), 'C8 01 78') same(#b, 202)"),
            "");
}

TEST_F(PbLowLevelTest, SliceUnpackReadsWhatPackWrote) {
  // In the cursor part the data is 96 01 05 and then abc. 'v*v@' reads 150, is set back to 1,
  // reads 150 again and reports 3. '+c' with -2 and 2 steps back to 1 and takes two bytes, ending
  // at 3 again, where '@vc@' continues: 5, then three bytes, then 7, one past the end. In 'vd' the
  // first varint succeeds but one byte is too few for 'd', and the cursor returns to 1.
  EXPECT_EQ(Run(R"(
    local b = buffer.new()
    b:pack('vvsbfFijuxyIJUXYdq', 150, -1, 'hi', true, 0.5, -2.25, -7, -8, 4294967295, 4000000000, -5,
           -9007199254740992, -3, '#18446744073709551615', 2^60, -6, 7, -1)
    local s = slice.new(b)
    local got = {s:unpack('vvsbfFijuxyIJUXYdq')}
    same(got, {150, -1, 'hi', true, 0.5, -2.25, -7, -8, 4294967295, 4000000000, -5, -9007199254740992, -3,
               '#18446744073709551615', 2^60, -6, 7, -1})
    same(#s, 0)
    -- cursor control: @ position, * set, + move; c takes its count
    s = slice.new('\150\1\5abc')
    same({s:unpack('v*v@', 1)}, {150, 150, 3})
    same({s:unpack('+c', -2, 2)}, {'\150\1'})
    same({s:unpack('@vc@', 3)}, {3, 5, 'abc', 7})
    -- a failed unpack leaves the cursor
    s = slice.new('\1\2')
    fails('un-finished bytes', s.unpack, s, 'vd')
    same({s:unpack('@')}, {1})
  )"),
            "");
}

TEST_F(PbLowLevelTest, SliceViewsNest) {
  // After the key 10 the cursor is on the length byte 04. enter consumes it, opens a view on
  // positions 3 to 6 and moves the outer cursor past them to 7, so leave can go straight on to the
  // final varint. level(n) gives the cursor, start and end of that view, counted in the whole
  // data.
  EXPECT_EQ(Run(R"(
    -- field 1 = {field 2 = "ab"}, then a varint 7
    local s = slice.new(unhex('0A 04 12 02 61 62 07'))
    same(s:level(), 1)
    same(s:unpack('v'), 10)
    assert(s:enter() == s)
    same({s:level()}, {2})
    same({#s, s:result()}, {4, unhex('12 02 61 62')})
    same({s:level(1)}, {7, 1, 7})   -- the outer cursor already past the value
    same({s:level(2)}, {3, 3, 6})
    same({s:unpack('vs')}, {18, 'ab'})
    same(#s, 0)
    local self, level = s:leave()
    assert(self == s)
    same(level, 1)
    same(s:unpack('v'), 7)
    -- a view on bytes of the current one, leaving its cursor alone
    s = slice.new('abcdef', 2, 5)
    same(s:result(), 'bcde')
    s:enter(2, -2)
    same(s:result(), 'cd')
  )"),
            "");
  // '@' counts from the start of the current view, so it gives 1 inside 'cd'. leave(5) stops at
  // the outermost level although only one can be left, and the outer cursor is still 1 because
  // entering by range does not move it. The refused enter claims 5 bytes where 2 remain and adds
  // no level. reset works even on the slice that ran out of levels.
  EXPECT_EQ(Run(R"(
    local s = slice.new('abcdef', 2, 5)
    s:enter(2, -2)
    same({s:unpack('@c', 1)}, {1, 'c'})
    same(select(2, s:leave(5)), 1)
    same({s:unpack('@')}, {1})
    same(s:result(2, 3), 'cd')
    -- enter on a value running past the view refuses; too many levels refuse
    local bad = slice.new(unhex('05 01 02'))
    fails('un-finished bytes', bad.enter, bad)
    same(bad:level(), 1)
    local deep = slice.new(string.rep('x', 10))
    fails('levels', function() for i = 1, 1000 do deep:enter(1) end end)
    -- reset, delete
    s:reset('xyz')
    same({s:level(), s:result()}, {1, 'xyz'})
    s:delete()
    same({#s, s:result()}, {0, ''})
    same(slice.new():result(), '')
  )"),
            "");
}

TEST_F(PbLowLevelTest, BufferContentAndReset) {
  // Numbers are appended as decimal text, so the parts give 2 + 2 + 1 + 2 = 7 bytes. In the
  // failing 'vv' the 5 is valid and comes first, yet it must not stay in the buffer when the NaN
  // is refused.
  EXPECT_EQ(Run(R"(
    local b = buffer.new('ab', 12, buffer.new('c'), slice.new('de'))
    same({#b, b:result()}, {7, 'ab12cde'})
    same({b:result(2, 3), b:result(-2), b:result(9), b:tohex(1, 2)}, {'b1', 'de', '', '61 62'})
    b:reset(b, 'x')               -- its own content counts as it was
    same(b:result(), 'ab12cdex')
    b:reset()
    same({#b, b:result(), b:tohex()}, {0, '', ''})
    b:pack('v', 1):pack('v', 2)
    same(b:tohex(), '01 02')
    -- a failed pack appends nothing
    fails('no 64-bit integer form', b.pack, b, 'vv', 5, 0/0)
    fails("')' without '('", b.pack, b, 'v)', 5)
    fails("'(' without ')'", b.pack, b, '(v', 5)
    same(b:tohex(), '01 02')
    b:delete()
    same(#b, 0)
    assert(tostring(b):find('pb.Buffer', 1, true))
    assert(tostring(slice.new('a')):find('pb.Slice', 1, true))
  )"),
            "");
}

TEST_F(PbLowLevelTest, ConvMapsNumbersToWireIntegers) {
  // The pairs follow zigzag order, where small magnitudes of either sign get small codes: 0, -1,
  // 1, -2 become 0, 1, 2, 3. Whether a 64-bit result is a number or '#' text depends on the value,
  // not the function: -2^63 is a power of two and fits a double, -9223372036854775807 does not and
  // stays text.
  EXPECT_EQ(Run(R"(
    for _, c in ipairs({{0, 0}, {-1, 1}, {1, 2}, {-2, 3}, {2147483647, 4294967294}, {-2147483648, 4294967295}}) do
      same(conv.encode_sint32(c[1]), c[2])
      same(conv.decode_sint32(c[2]), c[1])
      same(conv.encode_sint64(c[1]), c[2])
      same(conv.decode_sint64(c[2]), c[1])
    end
    same({conv.encode_int32(-1), conv.decode_int32(4294967295), conv.decode_int32('#0xFFFFFFFFFFFFFFFF')},
         {4294967295, -1, -1})
    same({conv.encode_uint32(-1), conv.decode_uint32(2^32 + 5)}, {4294967295, 5})
    same({conv.encode_float(1.5), conv.decode_float(0x3FC00000)}, {0x3FC00000, 1.5})
    -- 64-bit results a double cannot hold exactly come as text
    same({conv.encode_double(1), conv.encode_double(0.1)}, {0x3FF0000000000000, '#4591870180066957722'})
    same({conv.decode_double('#4591870180066957722'), conv.decode_double(0)}, {0.1, 0})
    same(conv.encode_sint64('#-9223372036854775808'), '#18446744073709551615')
    same(conv.decode_sint64('#18446744073709551615'), -2^63)
    same(conv.decode_sint64('#18446744073709551613'), '#-9223372036854775807')
  )"),
            "");
}

TEST_F(PbLowLevelTest, HighLevelFunctionsTakeSlicesAndBuffers) {
  // b starts with a byte that is no part of the message, so decoding through s works only if the
  // view begins at the cursor after that byte is skipped. The p2.B bytes carry a length of 3, and
  // enter narrows the view to 12 01 7A. pb.clear comes before the loads so that finding p2.A
  // afterwards shows the load took effect.
  EXPECT_EQ(Run(R"(
    -- encode appends to a buffer and returns it
    local b = buffer.new('\255')
    assert(pb.encode('p2.A', {a = 150}, b) == b)
    same(b:tohex(), 'FF 08 96 01')
    -- a failed encode leaves the buffer as it was
    fails('integer expected', pb.encode, 'p2.A', {a = 'x'}, b)
    same(b:tohex(), 'FF 08 96 01')
    -- decode reads a buffer, or a slice's current view
    same(pb.decode('p2.A', buffer.new('\8\1')), {a = 1})
    local s = slice.new(b)
    s:unpack('c', 1)
    same(pb.decode('p2.A', s), {a = 150})
    same(pb.decode('p2.B', slice.new(unhex('03 12 01 7A')):enter()), {b = 'z'})
    -- load takes them too
    local f = assert(io.open(SCHEMA, 'rb'))
    local set = f:read('*a')
    f:close()
    pb.clear()
    same({pb.load(buffer.new(set))}, {true, #set})
    same({pb.load(slice.new(set))}, {true, #set})
    same(pb.type('p2.A'), '.p2.A')
    same(pb.tohex(buffer.new('\1\2')), '01 02')
  )"),
            "");
  // An encode hook cannot change the buffer being written, nor decode it.
  EXPECT_EQ(Run(R"(
    pb.option('enable_enchooks')
    local b = buffer.new()
    pb.encode_hook('p2.A', function(v)
      fails('in use', b.reset, b)
      fails('in use', b.pack, b, 'v', 1)
      fails('in use', pb.encode, 'p2.A', {}, b)
      fails('in use', pb.decode, 'p2.A', b)
    end)
    pb.encode('p2.A', {a = 1}, b)
    same(b:tohex(), '08 01')
    pb.encode_hook('p2.A', nil)
  )"),
            "");
}

TEST_F(PbLowLevelTest, PackAndUnpackBothForms) {
  // Values are matched to fields by position, so an absent field still takes its place as nil: f
  // and k alone unpack to 7, nil, nil, 1.5. pack takes the type or format first, unpack takes the
  // data first.
  EXPECT_EQ(Run(R"(
    -- by type: field values in field-number order
    same(hex(pb.pack('p2.F', 1, -2, 0.5)), hex(pb.encode('p2.F', {f = 1, g = -2, h = 0.5})))
    same({pb.unpack(pb.encode('p2.F', {f = 7, k = 1.5}), 'p2.F')}, {7, nil, nil, 1.5})
    same({pb.unpack(buffer.new(pb.pack('p2.A', 150)), 'p2.A')}, {150})
    -- by format
    same(hex(pb.pack('vs', 8, 'ab')), '08 02 61 62')
    same({pb.unpack('\8\2ab', 'vs')}, {8, 'ab'})
    same({pb.unpack(slice.new('\8\2ab'), 'v@')}, {8, 2})
  )"),
            "");
}

TEST_F(PbLowLevelTest, IoReadsAndWritesFiles) {
  // A Lua decimal escape takes up to three digits, so '\0005' is a zero byte followed by the
  // character 5; a shorter escape would swallow the digit. A file that cannot be opened gives nil
  // and a message instead of raising an error.
  EXPECT_EQ(Run(R"(
    local path = DIR .. '/io.bin'
    same(pbio.dump(path, 'a\0', 5, buffer.new('\255')), true)
    same(pbio.read(path), 'a\0005\255')
    local none, err = pbio.read(DIR .. '/missing/file')
    same(none, nil)
    assert(err:find('cannot open', 1, true), err)
    none, err = pbio.dump(DIR .. '/missing/file', 'x')
    assert(none == nil and err:find('cannot open', 1, true), err)
  )"),
            "");
}

}  // namespace
}  // namespace skiff::test
