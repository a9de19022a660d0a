// struct.pack / unpack / size against byte layouts worked out by hand from
// the C layout rules, round trips and the errors bad formats raise.
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/luaext_pb/LuaHarness.h"

namespace skiff::test {
namespace {

class StructTest : public ::testing::Test {
 protected:
  LuaHarness mLua;
};

// args is pasted both into the call of struct.pack and into a table constructor, so it has to be a
// comma-separated list that is valid Lua in both places.
struct PackCase {
  const char* fmt;
  const char* args;  // Lua expressions
  const char* hex;
  // False where packing loses something or the result list differs: 'hello' under c3 keeps only
  // 'hel', 256 under B wraps to 00, 3.9 under i drops its fraction, and Bc0 gives back 'abc'
  // without the count 3.
  bool roundTrip;  // unpacking gives the arguments back
};

TEST_F(StructTest, PackWritesTheDocumentedLayout) {
  // With !4 the i of bi has to start at a multiple of 4, so 01 is followed by three zero bytes;
  // without ! the int follows at offset 1 and the total is 5. The number after ! is a cap: a
  // double after one byte starts at offset 8 under !8 but at 4 under !4. The three-byte i3 gets no
  // padding under !4.
  const std::vector<PackCase> cases = {
      {"<i", "1", "01 00 00 00", true},
      {">i", "1", "00 00 00 01", true},
      {"<h>h", "1, 1", "01 00 00 01", true},
      {"<!4bi", "1, 2", "01 00 00 00 02 00 00 00", true},
      {"<bi", "1, 2", "01 02 00 00 00", true},
      {"<!2bbh", "1, 2, 3", "01 02 03 00", true},
      {"<!8bd", "1, 0", "01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", true},
      {"<!4bd", "1, 0", "01 00 00 00 00 00 00 00 00 00 00 00", true},
      {"<!4 b h", "1, 2", "01 00 02 00", true},
      {"<!4 b i3", "1, 5", "01 00 05 00 00", true},
      {">!4 i b i", "1, 2, 3", "00 00 00 01 02 00 00 00 00 00 00 03", true},
      {"Bc0", "3, 'abc'", "03 61 62 63", false},
      {"s", "'hi'", "68 69 00", true},
      {"c3", "'hello'", "68 65 6C", false},
      {"c", "'xy'", "78", false},
      {"c0", "''", "", false},
      {"xBx", "7", "00 07 00", true},
      {"<I3", "0x010203", "03 02 01", true},
      {">I3", "0x010203", "01 02 03", true},
      {"<i3", "-2", "FE FF FF", true},
      {"B", "-1", "FF", false},
      {"B", "256", "00", false},
      {"<H", "65535", "FF FF", true},
      {"<h", "-2", "FE FF", true},
      {"<i8", "-1", "FF FF FF FF FF FF FF FF", true},
      {"<I8", "2^53", "00 00 00 00 00 00 20 00", true},
      {">i10", "-1", "FF FF FF FF FF FF FF FF FF FF", true},
      {"<I10", "1", "01 00 00 00 00 00 00 00 00 00", true},
      {"<i", "3.9", "03 00 00 00", false},
      {"<i", "-3.9", "FD FF FF FF", false},
      {"<I", "-1", "FF FF FF FF", false},
      {">d", "1", "3F F0 00 00 00 00 00 00", true},
      {"<d", "-2.5", "00 00 00 00 00 00 04 C0", true},
      {"<f", "0.5", "00 00 00 3F", true},
      {">f", "-2", "C0 00 00 00", true},
      {"<f", "0.1", "CD CC CC 3D", false},
  };
  for (const PackCase& c : cases) {
    SCOPED_TRACE(std::string(c.fmt) + " with " + c.args);
    std::string code = std::string("local s = struct.pack('") + c.fmt + "', " + c.args + ")\n" + "same(hex(s), '" +
                       c.hex + "', 'bytes')\n" + "same(struct.size('" + c.fmt + "'), #s, 'size')\n";
    // struct.size raises for s and c0, whose length depends on the data, so the chunk is built
    // again without the size check.
    if (std::string(c.fmt).find('s') != std::string::npos || std::string(c.fmt).find("c0") != std::string::npos)
      code = std::string("local s = struct.pack('") + c.fmt + "', " + c.args + ")\nsame(hex(s), '" + c.hex + "')\n";
    // unpack returns the values followed by the index after the last byte read. table.remove has
    // to take that index off first, so that got holds only values when it is compared with args;
    // for <i the index is 5.
    if (c.roundTrip)
      code += std::string("local got = {struct.unpack('") + c.fmt + "', s)}\n" +
              "same(table.remove(got), #s + 1, 'next index')\n" + "same(got, {" + c.args + "}, 'values')\n";
    EXPECT_EQ(mLua.Run(code), "");
  }
}

struct UnpackCase {
  // Backslashes are doubled so that C++ leaves the escape to Lua, which turns it into a single
  // byte.
  const char* call;      // arguments of struct.unpack
  const char* expected;  // every result, the next index last
};

TEST_F(StructTest, UnpackReadsValuesAndTheNextIndex) {
  // The bytes FF 01 read from index 2 as <H give 0x01FF, which is 511, and the next index is 4. In
  // the first case B reads 3 and c0 then takes three characters, with the count left out of the
  // results. Index -1 means the last byte. Eight FF bytes as I8 are 2^64 - 1, which a double can't
  // hold, so the value arrives as 2^64.
  const std::vector<UnpackCase> cases = {
      {"'Bc0', '\\3abcdef'", "'abc', 5"},
      {"'<H', '\\255\\255\\1', 2", "511, 4"},
      {"'', 'abc'", "1"},
      {"'', 'ab', 10", "10"},
      {"'<h', '\\1\\0'", "1, 3"},
      {"'<i3', unhex('FE FF FF')", "-2, 4"},
      {"'<I3', unhex('FE FF FF')", "16777214, 4"},
      {"'>b', '\\255'", "-1, 2"},
      {"'s s', 'ab\\0c\\0'", "'ab', 'c', 6"},
      {"'<!4 b i', unhex('01 AA BB CC 02 00 00 00')", "1, 2, 9"},
      // Alignment counts from the start of the string, not from the index.
      {"'<!4 i', unhex('01 02 03 04 05 00 00 00'), 2", "5, 9"},
      {"'B', '\\1\\2\\3', -1", "3, 4"},
      {"'x B', '\\0\\7'", "7, 3"},
      {"'<I10', unhex('01 00 00 00 00 00 00 00 00 00')", "1, 11"},
      {"'<i10', unhex('FE FF FF FF FF FF FF FF FF FF')", "-2, 11"},
      {"'>I8', unhex('FF FF FF FF FF FF FF FF')", "2^64, 9"},
      {"'<B c0 B', '\\2hi\\9'", "'hi', 9, 5"},
  };
  for (const UnpackCase& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(mLua.Run(std::string("same({struct.unpack(") + c.call + ")}, {" + c.expected + "})"), "");
  }
}

TEST_F(StructTest, SizeFollowsNativeSizesAndAlignment) {
  // Gives the offset the compiler picks for a double after a char, which ! without a number is
  // expected to follow.
  struct Probe {
    char c;
    double d;
  };
  // <!4biiii is 1 byte, 3 of padding and 4 ints of 4, which makes 20. !4ib stays at 5 because no
  // padding follows the last item, unlike sizeof of the matching C struct.
  const std::vector<std::pair<std::string, size_t>> cases = {
      {"i", sizeof(int)},  {"<!4biiii", 20},      {" ", 0},
      {"!4ib", 5},         {"!8bd", 16},          {"c10", 10},
      {"xx", 2},           {"h", sizeof(short)},  {"l", sizeof(long)},
      {"L", sizeof(long)}, {"T", sizeof(size_t)}, {"!bd", offsetof(Probe, d) + sizeof(double)},
  };
  for (const auto& [fmt, size] : cases) {
    SCOPED_TRACE(fmt);
    EXPECT_EQ(mLua.Run("same(struct.size('" + fmt + "'), " + std::to_string(size) + ")"), "");
  }
}

TEST_F(StructTest, RandomValuesRoundTrip) {
  // int covers the full range: for 8 bits the largest draw is 127 * 2 + 1 = 255, and the signed
  // form subtracts 128. The values have to survive packing exactly, so f gets eighths of at most
  // 125 in size, which a float holds, and the scaled integers for I5 and i7 stay below 2^53. The
  // count for c0 is at most 20 and fits in B. The fixed seed repeats the draws.
  EXPECT_EQ(mLua.Run(R"(
    math.randomseed(7)
    local function int(bits, signed)
      local v = math.random(0, 2^(bits - 1) - 1) * (math.random() < 0.5 and 1 or 2) + math.random(0, 1)
      if signed then v = v - 2^(bits - 1) end
      return math.min(math.max(v, signed and -2^(bits - 1) or 0), 2^bits - 1)
    end
    local fmts = {
      {"<!8 b B h H i I", function() return int(8, true), int(8), int(16, true), int(16), int(31, true), int(32) end},
      {">!4 d i3 I5 b", function() return math.random() * 1e6 - 5e5, int(24, true), int(31) * 256, int(8, true) end},
      {"< s B c0 i7", function() local s = ("x"):rep(math.random(0, 20)) return "k" .. s, #s, s, int(31, true) * 1024 end},
      {"> f x I2 !2 h", function() return math.random(-1000, 1000) / 8, int(16), int(16, true) end},
    }
    for _, f in ipairs(fmts) do
      for _ = 1, 200 do
        local values = {f[2]()}
        local packed = struct.pack(f[1], unpack(values))
        local got = {struct.unpack(f[1], packed)}
        same(table.remove(got), #packed + 1, f[1] .. " next index")
        -- c0 consumes the count in front of it on unpack
        if f[1]:find("c0") then table.remove(values, 2) end
        same(got, values, f[1])
      end
    end
  )"),
            "");
}

TEST_F(StructTest, BadFormatsAndDataRaise) {
  // In c3c0 the item before c0 is a string, so there is no number to use as a count. The Bc0 case
  // announces five characters but supplies two. The format is argument 1 of struct.pack, so a
  // wrong value for the second i is reported as argument 3.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"struct.pack('q', 1)", "invalid format option 'q'"},
      {"struct.unpack('<iQ', '\\0\\0\\0\\0')", "invalid format option 'Q'"},
      {"struct.size('=i')", "invalid format option '='"},
      {"struct.size('i\\0')", "invalid format option (byte 0)"},
      {"struct.pack('!3i', 1)", "alignment 3 is not a power of 2"},
      {"struct.size('!0')", "alignment 0 is not a power of 2"},
      {"struct.size('i0')", "integral size 0 is out of limits"},
      {"struct.pack('I33', 1)", "integral size 33 is out of limits"},
      {"struct.size('c99999999999')", "count too large"},
      {"struct.size('s')", "have no fixed size"},
      {"struct.size('Bc0')", "have no fixed size"},
      {"struct.pack('i')", "number expected, got no value"},
      {"struct.pack('ii', 1, 'x')", "bad argument #3"},
      {"struct.pack('c5', 'abc')", "string too short"},
      {"struct.pack('s', 'a\\0b')", "string contains zeros"},
      {"struct.pack('s', {})", "string expected, got table"},
      {"struct.unpack('i', '\\1\\2')", "data string too short"},
      {"struct.unpack('!4 b i', '\\1\\0')", "data string too short"},
      {"struct.unpack('x', '')", "data string too short"},
      {"struct.unpack('s', 'abc')", "unfinished string in data"},
      {"struct.unpack('s', 'abc', 9)", "data string too short"},
      {"struct.unpack('c0', 'abc')", "needs a previous numeric size"},
      {"struct.unpack('c3c0', 'abcdef')", "needs a previous numeric size"},
      {"struct.unpack('Bc0', '\\5ab')", "data string too short"},
      {"struct.unpack('i', 'abcd', 3)", "data string too short"},
  };
  for (const auto& [call, text] : cases) {
    SCOPED_TRACE(call);
    // The call sits inside a function so that it raises under fails and not while the arguments
    // are evaluated. The text goes in double quotes because some messages contain single ones.
    EXPECT_EQ(mLua.Run(std::string("fails(\"") + text + "\", function() return " + call + " end)"), "");
  }
}

}  // namespace
}  // namespace skiff::test
