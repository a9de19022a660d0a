// pb.encode / pb.decode on protoc-compiled schemas: byte-exact wire
// examples, merge rules, default values and options, reflection, hooks and
// the errors malformed input raises.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/luaext_pb/PbFixture.h"

namespace skiff::test {
namespace {

using PbTest = PbFixture;

// One row is checked in both directions: `value` must encode to `hex`, and `hex` must decode to
// `decoded`, or to `value` when that is null. The strings are pasted into Lua source, so `value`
// and `decoded` must be valid Lua expressions.
struct WireCase {
  const char* type;
  const char* value;  // Lua table constructor
  const char* hex;
  // Needed when the round trip changes the table: '#0x10' comes back as the number 16, an unknown
  // key is dropped, and a set oneof member adds an entry naming it, as in {number = 0, choice =
  // 'number'}.
  const char* decoded;  // what decoding the bytes gives, when not `value`
};

// A varint carries seven bits a byte, lowest first, with the high bit set on all but the last: 150
// = 22 + 128 gives 96 01. A key is the field number times 8 plus the wire type, so field 23 with a
// length is 186, or BA 01. Negative int32 values are sign-extended to 64 bits and therefore take
// ten bytes.
TEST_F(PbTest, EncodesTheWireFormatByteForByte) {
  // The rows sit on edges. 2^32 + 5 keeps its low 32 bits and gives 5. 2^64 - 2048 is the largest
  // double below 2^64, so 2^64 - 1 must be passed as a string and reads back rounded to 2^64.
  // Zigzag maps 0, -1, 1, -2 to 0, 1, 2, 3. Plain proto3 zeros write nothing, but a oneof member,
  // an optional field or an empty sub-message that is set has presence and is written. The group
  // in p2.Tree has start and end keys, 23 and 24, instead of a length.
  const std::vector<WireCase> cases = {
      {"p2.A", "{a = 150}", "08 96 01", nullptr},
      {"p2.A", "{a = -1}", "08 FF FF FF FF FF FF FF FF FF 01", nullptr},
      {"p2.A", "{a = '#0x10'}", "08 10", "{a = 16}"},
      {"p2.A", "{a = 2^32 + 5}", "08 05", "{a = 5}"},
      {"p2.B", "{b = 'testing'}", "12 07 74 65 73 74 69 6E 67", nullptr},
      {".p2.D", "{d = {3, 270, 86942}}", "22 06 03 8E 02 9E A7 05", nullptr},
      {"p2.D", "{d = {}}", "", "{}"},
      {"p2.R", "{r = 0xFFFFFFFFF}", "08 FF FF FF FF FF 01", nullptr},
      {"p2.R", "{r = '#-0x123abcdef'}", "08 91 E4 D0 E2 ED FF FF FF FF 01", "{r = -0x123abcdef}"},
      {"p2.R", "{r = '-#0x123abcdef'}", "08 91 E4 D0 E2 ED FF FF FF FF 01", "{r = -0x123abcdef}"},
      {"p2.R", "{r = -2^63}", "08 80 80 80 80 80 80 80 80 80 01", nullptr},
      {"p2.U", "{u = 2^64 - 2048}", "08 80 F0 FF FF FF FF FF FF FF 01", nullptr},
      {"p2.U", "{u = '#18446744073709551615'}", "08 FF FF FF FF FF FF FF FF FF 01", "{u = 2^64}"},
      {"p2.U", "{u = '9007199254740994'}", "08 82 80 80 80 80 80 80 10", "{u = 2^53 + 2}"},
      {"p2.Z", "{z = 0}", "08 00", nullptr},
      {"p2.Z", "{z = -1}", "08 01", nullptr},
      {"p2.Z", "{z = 1}", "08 02", nullptr},
      {"p2.Z", "{z = -2}", "08 03", nullptr},
      {"p2.Z", "{z = 2147483647}", "08 FE FF FF FF 0F", nullptr},
      {"p2.Z", "{z = -2147483648}", "08 FF FF FF FF 0F", nullptr},
      {"p2.F", "{f = 1, g = -2, h = 1.5, k = -0.5}",
       "09 01 00 00 00 00 00 00 00 15 FE FF FF FF 19 00 00 00 00 00 00 F8 3F 25 00 00 00 BF", nullptr},
      {"p3.Everything", "{mood = 'SAD', b = true, u32 = 1}", "18 01 68 01 80 01 02", nullptr},
      {"p3.Everything", "{mood = 2}", "80 01 02", "{mood = 'SAD'}"},
      {"p3.Everything", "{number = 0}", "E8 01 00", "{number = 0, choice = 'number'}"},
      {"p3.Everything", "{maybe = 0}", "F8 01 00", "{maybe = 0, _maybe = 'maybe'}"},
      {"p3.Everything", "{boxed = {}}", "F2 01 00", "{boxed = {}, choice = 'boxed'}"},
      {"p3.Everything",
       "{i32 = 0, s = '', b = false, mood = 'MOOD_UNSET', f = 0, raw = '', nums = {}, xxx = 'unknown'}", "", "{}"},
      {"p3.Everything", "{counts = {k = 5}}", "BA 01 05 0A 01 6B 10 05", nullptr},
      {"p3.Everything", "{loose = {1, 2}}", "98 01 01 98 01 02", nullptr},
      {"p2.Tree", "{extra = {x = 1}}", "23 28 01 24", nullptr},
  };
  // The option stays in force for the later Run calls. With the default mode the p3 rows would
  // decode with the zero of each absent scalar and not match their tables.
  ASSERT_EQ(Run("pb.option('no_default_values')"), "");
  for (const WireCase& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.value);
    // Decoding starts from the expected hex and not from the bytes just encoded, so an encoder and
    // a decoder that are wrong in the same way cannot agree with each other. The first row becomes
    // pb.encode('p2.A', {a = 150}) compared with '08 96 01', then pb.decode of those three bytes
    // compared with {a = 150}.
    std::string code = std::string("local bytes = pb.encode('") + c.type + "', " + c.value + ")\n" +
                       "same(hex(bytes), '" + c.hex + "', 'encoded')\n" + "same(pb.decode('" + c.type + "', unhex('" +
                       c.hex + "')), " + (c.decoded ? c.decoded : c.value) + ", 'decoded')\n";
    EXPECT_EQ(Run(code), "");
  }
}

// For a repeated number the wire type in the key tells the forms apart: 10 is field 2 as a single
// varint, 12 is field 2 as a length-prefixed run. A top-level message has no length of its own, so
// joining two encodings with .. yields one message whose fields repeat, and that is how the merge
// rules are reached.
TEST_F(PbTest, DecodesBothPackedAndUnpackedFormsAndMergesRepeats) {
  // In the last input the keys 50, 59, 62, 6D and 73 are fields 10 to 14 with wire types 0, 1, 2,
  // 5 and 3. Skipping has to consume exactly the right size for each, or the final 08 07 would be
  // read from the wrong place. The 08 01 between 73 and 74 carries number 1 but belongs to the
  // skipped group, not to `a`.
  EXPECT_EQ(Run(R"(
    pb.option('no_default_values')
    -- `plain` is declared unpacked, `packed` packed: either form is read, and mixed forms append
    same(pb.decode('p2.Repeats', unhex('0A 03 01 02 03')), {plain = {1, 2, 3}})
    same(pb.decode('p2.Repeats', unhex('10 01 10 02')), {packed = {1, 2}})
    same(pb.decode('p2.Repeats', unhex('10 01 12 02 02 03 10 04')), {packed = {1, 2, 3, 4}})
    same(pb.decode('p3.Everything', unhex('98 01 07 9A 01 02 08 09')), {loose = {7, 8, 9}})

    -- concatenated messages: scalars last wins, sub-messages merge, repeated append, maps merge
    local a = pb.encode('p2.Tree', {name = 'a', data = {f_int32 = 1}, children = {{name = 'x'}}})
    local b = pb.encode('p2.Tree', {name = 'b', data = {f_string = 's'}, children = {{name = 'y'}}})
    same(pb.decode('p2.Tree', a .. b),
         {name = 'b', data = {f_int32 = 1, f_string = 's'}, children = {{name = 'x'}, {name = 'y'}}})
    local m1 = pb.encode('p3.Everything', {counts = {a = 1, b = 2}})
    local m2 = pb.encode('p3.Everything', {counts = {b = 3}})
    same(pb.decode('p3.Everything', m1 .. m2), {counts = {a = 1, b = 3}})

    -- decoding into a given table keeps its other keys and returns it
    local into = {keep = true}
    assert(pb.decode('p2.A', unhex('08 05'), into) == into)
    same(into, {keep = true, a = 5})

    -- unknown fields of every wire type are skipped, groups included
    same(pb.decode('p2.A', unhex('50 01 59 0102030405060708 62 02 AB CD 6D 01020304 73 08 01 12 00 74 08 07')), {a = 7})
  )"),
            "");
}

// Three modes decide what absent fields become, and two further switches work alongside them: one
// adds empty arrays and maps, the other adds default tables for absent sub-messages. Enum output
// as a name or a number is separate again, and applies to decoded and default values alike.
TEST_F(PbTest, DefaultValuesFollowTheOptions) {
  // Options persist through the script, so the order of the steps matters. The array switch is
  // tried while defaults are off, which leaves just the empty tables in the result; the message
  // switch is tried after going back to auto. In p3.Node the bytes 12 00 are a present but empty
  // `next`: its own `next` stays absent because the type recurs there, while `leaf` is filled at
  // both levels.
  EXPECT_EQ(Run(R"(
    local proto3Defaults = {
      i32 = 0, i64 = 0, u32 = 0, u64 = 0, s32 = 0, s64 = 0, fx32 = 0, fx64 = 0, sfx32 = 0, sfx64 = 0,
      f = 0, d = 0, b = false, s = '', raw = '', mood = 'MOOD_UNSET',
      nums = {}, loose = {}, tags = {}, items = {}, moods = {}, zig = {},
      counts = {}, by_id = {}, names = {}, flags = {}, blobs = {},
    }
    local proto2Defaults = {i = 777, b = true, s = 'foo', d = 0.125, c = 'BLUE', raw = 'a\1b',
                            big = -5000000000, nf = -math.huge, plain = 0, req = 0}

    -- auto (the default): proto3 messages get every scalar's zero, empty repeated fields and maps;
    -- sub-messages, oneof members and proto3 optionals stay absent; proto2 messages get nothing
    same(pb.decode('p3.Everything', ''), proto3Defaults, 'proto3 auto')
    same(pb.decode('p2.Defaults', ''), {}, 'proto2 auto')
    same(pb.decode('p3.Everything', unhex('08 05')).i32, 5)

    pb.option('use_default_values')
    local want = {}
    for k, v in pairs(proto2Defaults) do want[k] = v end
    want.req = 3
    same(pb.decode('p2.Defaults', unhex('50 03')), want, 'proto2 use')

    pb.option('no_default_values')
    same(pb.decode('p3.Everything', ''), {}, 'proto3 none')
    -- without data, pb.decode returns the type's defaults whatever the option
    same(pb.decode('p2.Defaults'), proto2Defaults, 'no data')

    pb.option('decode_default_array')
    same(pb.decode('p3.Everything', ''), {nums = {}, loose = {}, tags = {}, items = {}, moods = {}, zig = {},
                                          counts = {}, by_id = {}, names = {}, flags = {}, blobs = {}}, 'arrays')
    pb.option('no_decode_default_array')

    -- absent sub-messages as default tables, stopping where types recur
    pb.option('auto_default_values')
    pb.option('decode_default_message')
    same(pb.decode('p3.Node', ''), {name = '', leaf = {weight = 0}}, 'default message')
    same(pb.decode('p3.Node', unhex('12 00')), {name = '', next = {name = '', leaf = {weight = 0}}, leaf = {weight = 0}})
    pb.option('no_decode_default_message')

    pb.option('enum_as_value')
    same(pb.decode('p3.Everything', unhex('80 01 02')).mood, 2)
    same(pb.decode('p3.Everything', '').mood, 0)
    same(pb.decode('p3.Everything', unhex('80 01 09')).mood, 9)
    pb.option('enum_as_name')
    -- a number without a name stays a number
    same(pb.decode('p3.Everything', unhex('80 01 09')).mood, 9)
  )"),
            "");
}

// With the metatable option absent fields are not stored in the decoded table but read through its
// metatable, hence rawget gives nil where t.i gives 777. A table passed to pb.defaults takes over
// from the schema's values, and nil brings those back.
TEST_F(PbTest, DefaultsTablesAndMetatables) {
  // The names '*array' and '*map' set the metatable given to decoded arrays and maps. `tags` and
  // `by_id` are not in the bytes, so they exist here only because the script returns to
  // auto_default_values first; without that step getmetatable would be looking at nil.
  EXPECT_EQ(Run(R"(
    same(pb.defaults('p2.Defaults'), {i = 777, b = true, s = 'foo', d = 0.125, c = 'BLUE', raw = 'a\1b',
                                      big = -5000000000, nf = -math.huge, plain = 0, req = 0})
    assert(pb.defaults('p2.Defaults') == pb.defaults('.p2.Defaults'), 'cached')
    -- oneof members are in the defaults table too
    same(pb.defaults('p3.Everything').number, 0)

    pb.option('use_default_metatable')
    local t = pb.decode('p2.Defaults', pb.encode('p2.Defaults', {req = 5}))
    same(rawget(t, 'i'), nil)
    same({t.i, t.s, t.req}, {777, 'foo', 5})

    pb.defaults('p2.Defaults', {i = 1})
    same(pb.decode('p2.Defaults', '').i, 1, 'custom defaults')
    pb.defaults('p2.Defaults', nil)
    same(pb.decode('p2.Defaults', '').i, 777, 'schema defaults again')

    pb.option('auto_default_values')
    local arrayMt, mapMt = {}, {}
    pb.defaults('*array', arrayMt)
    pb.defaults('*map', mapMt)
    local e = pb.decode('p3.Everything', pb.encode('p3.Everything', {nums = {1}, counts = {a = 1}}))
    assert(getmetatable(e.nums) == arrayMt and getmetatable(e.tags) == arrayMt, 'array metatable')
    assert(getmetatable(e.counts) == mapMt and getmetatable(e.by_id) == mapMt, 'map metatable')
    pb.defaults('*array', nil)
    assert(getmetatable(pb.decode('p3.Everything', '').nums) == nil)
  )"),
            "");
}

// In string mode a value turns into text only when it needs to: 4294967295 stays a number, while
// 4294967296 and the negative values get the '#' form. Number mode loses precision at the top,
// giving 2^64 for 2^64 - 1, whereas the strings keep the exact value.
TEST_F(PbTest, Int64OptionsAndEncodeDefaults) {
  // The table read back in hex mode also holds proto3 zeros filled in by the default mode.
  // Encoding drops them, so the result can still equal the original bytes. With
  // encode_default_values on, those zeros are written: 08 00 is i32, and 72 00 is field 14, the
  // empty string.
  EXPECT_EQ(Run(R"(
    local bytes = pb.encode('p3.Everything', {i64 = '#-5', u64 = '#18446744073709551615', s64 = 4294967295,
                                              fx64 = '#0x100000000', sfx64 = -1})
    pb.option('int64_as_string')
    local t = pb.decode('p3.Everything', bytes)
    same({t.i64, t.u64, t.s64, t.fx64, t.sfx64}, {'#-5', '#18446744073709551615', 4294967295, '#4294967296', '#-1'})
    same(t.i32, 0)
    pb.option('int64_as_hexstring')
    t = pb.decode('p3.Everything', bytes)
    same({t.i64, t.u64, t.fx64}, {'#-0x5', '#0xffffffffffffffff', '#0x100000000'})
    -- the strings encode back to the same bytes
    same(hex(pb.encode('p3.Everything', t)), hex(bytes))
    pb.option('int64_as_number')
    same(pb.decode('p3.Everything', bytes).u64, 2^64)

    -- map keys follow the option as well
    pb.option('int64_as_string')
    same(pb.decode('p3.Everything', pb.encode('p3.Everything', {names = {[-2^40] = 'x'}})).names, {['#-1099511627776'] = 'x'})
    pb.option('int64_as_number')

    pb.option('encode_default_values')
    same(hex(pb.encode('p3.Everything', {i32 = 0, s = ''})), '08 00 72 00')
    pb.option('no_encode_default_values')
    same(hex(pb.encode('p3.Everything', {i32 = 0, s = ''})), '')
    -- proto2 fields have presence: zeros are written
    same(hex(pb.encode('p2.A', {a = 0})), '08 00')
  )"),
            "");
}

// A failed lookup returns no values at all rather than nil, which is why the checks count results
// with select('#', ...). pb.field gives name, number, type, default and label, then the oneof name
// and index for members; the nil in fourth place keeps the later positions fixed when there is no
// default.
TEST_F(PbTest, ReflectionDescribesTheLoadedTypes) {
  // A map field shows up as a repeated field of a generated entry type, whose kind is 'map', and a
  // proto3 optional shows up as the sole member of a generated oneof, so `maybe` reports '_maybe'.
  // Types are collected by name because their iteration order is not relied on, but for p2.F the
  // field order is checked. pb.typefmt converts in both directions, and for a loaded type name
  // tells an enum, 'v', from a message, 's'.
  EXPECT_EQ(Run(R"(
    same({pb.type('.p3.Everything')}, {'.p3.Everything', 'Everything', 'message'})
    same({pb.type('p3.Mood')}, {'.p3.Mood', 'Mood', 'enum'})
    same({pb.type('p3.Everything.CountsEntry')}, {'.p3.Everything.CountsEntry', 'CountsEntry', 'map'})
    same({pb.type('p2.Tree.Extra')}, {'.p2.Tree.Extra', 'Extra', 'message'})
    same(select('#', pb.type('p3.Nope')), 0)

    local names = {}
    for name, base, kind in pb.types() do names[name] = kind end
    for _, n in ipairs({'.p2.Color', '.p2.Scalars', '.p2.Tree', '.p3.Item', '.p3.Everything', '.p3.Node', '.p3.Leaf'}) do
      assert(names[n], n .. ' listed')
    end
    same(names['.p3.Everything.ByIdEntry'], 'map')

    same({pb.field('p3.Everything', 'nums')}, {'nums', 18, 'int32', nil, 'packed'})
    same({pb.field('p3.Everything', 'loose')}, {'loose', 19, 'int32', nil, 'repeated'})
    same({pb.field('p3.Everything', 'text')}, {'text', 28, 'string', nil, 'optional', 'choice', 0})
    same({pb.field('p3.Everything', 'maybe')}, {'maybe', 31, 'int32', nil, 'optional', '_maybe', 1})
    same({pb.field('p3.Everything', 'item')}, {'item', 17, '.p3.Item', nil, 'optional'})
    same({pb.field('p3.Everything', 23)}, {'counts', 23, '.p3.Everything.CountsEntry', nil, 'repeated'})
    same({pb.field('p2.Repeats', 'plain')}, {'plain', 1, 'int32', nil, 'repeated'})
    same({pb.field('p2.Defaults', 'i')}, {'i', 1, 'int32', 777, 'optional'})
    same({pb.field('p2.Defaults', 'c')}, {'c', 5, '.p2.Color', 'BLUE', 'optional'})
    same({pb.field('p2.Defaults', 'req')}, {'req', 10, 'int32', nil, 'optional'})
    same({pb.field('p2.Tree', 'extra')}, {'extra', 4, '.p2.Tree.Extra', nil, 'optional'})
    same(select('#', pb.field('p2.A', 'zzz')), 0)
    same(select('#', pb.field('p2.A', 99)), 0)

    local order = {}
    for name, number in pb.fields('p2.F') do order[#order + 1] = name .. number end
    same(order, {'f1', 'g2', 'h3', 'k4'})

    same(pb.enum('p3.Mood', 'SAD'), 2)
    same(pb.enum('.p3.Mood', 1), 'HAPPY')
    same(select('#', pb.enum('p3.Mood', 9)), 0)
    same(select('#', pb.enum('p3.Mood', 'ANGRY')), 0)

    same({pb.typefmt('int32'), pb.typefmt('sint64'), pb.typefmt('fixed64'), pb.typefmt('string')}, {'i', 'J', 'X', 's'})
    same({pb.typefmt('i'), pb.typefmt('J'), pb.typefmt('F')}, {'int32', 'sint64', 'double'})
    same({pb.typefmt('.p3.Mood'), pb.typefmt('.p3.Item')}, {'v', 's'})
    same(pb.tohex('\8\255\1'), '08 FF 01')
  )"),
            "");
}

// Decode hooks receive the finished table and may change it in place; encode hooks see the value
// before it is written, and returning nothing leaves it as it was. The count of 3 is one call for
// `item` and two for `items`, since the first decode ran with hooks off. The hook that calls
// pb.encode itself shows that an inner encode does not disturb the outer output, still 8A 01 02 08
// 01.
TEST_F(PbTest, HooksRunAndTheirErrorsPropagate) {
  // Hooks stay registered when their option is off. The failing p3.Mood hook is never removed, so
  // the final encode of 'SAD' succeeds only because disable_enchooks came before it. pb.load
  // raises inside a running decode instead of returning false, so the text checked is its own and
  // not that of the assert around it. The loadfile that follows shows the lock is released even
  // when a decode ends in an error.
  EXPECT_EQ(Run(R"(
    pb.option('no_default_values')
    local seen = 0
    same(pb.hook('p3.Item', function(t) seen = seen + 1 t.hooked = true end), nil)
    local bytes = pb.encode('p3.Everything', {item = {id = 1}, items = {{id = 2}, {id = 3}}})
    same(pb.decode('p3.Everything', bytes).item, {id = 1}, 'hooks off by default')
    pb.option('enable_hooks')
    local t = pb.decode('p3.Everything', bytes)
    same({seen, t.item.hooked, t.items[2].hooked}, {3, true, true})
    assert(type(pb.hook('p3.Item', nil)) == 'function', 'returns the old hook')
    pb.option('disable_hooks')

    -- encode hooks replace values, and may encode themselves
    pb.option('enable_enchooks')
    pb.encode_hook('p3.Mood', function(v) if v == 'angry' then return 'SAD' end end)
    pb.encode_hook('p3.Item', function(v) if v == 'seven' then return {id = 7} end end)
    same(hex(pb.encode('p3.Everything', {mood = 'angry', item = 'seven'})),
         hex(pb.encode('p3.Everything', {mood = 'SAD', item = {id = 7}})))
    pb.encode_hook('p3.Item', function(v) assert(pb.encode('p2.A', {a = 9}) == '\8\9') end)
    same(hex(pb.encode('p3.Everything', {item = {id = 1}})), '8A 01 02 08 01')
    pb.encode_hook('p3.Item', nil)

    -- a failing hook raises through encode/decode; the module stays usable
    pb.encode_hook('p3.Mood', function() error('boom in encode hook') end)
    fails('boom in encode hook', pb.encode, 'p3.Everything', {mood = 'SAD'})
    pb.option('disable_enchooks')
    pb.option('enable_hooks')
    pb.hook('p3.Item', function() error({code = 42}) end)
    local ok, e = pcall(pb.decode, 'p3.Everything', bytes)
    assert(not ok and type(e) == 'table' and e.code == 42, 'the error value passes through unchanged')
    pb.hook('p3.Item', function() assert(not pb.load('\10\1'), 'load refused while decoding') end)
    fails('cannot change the schema while a decode or encode is running', pb.decode, 'p3.Everything', bytes)
    pb.hook('p3.Item', nil)
    assert(pb.loadfile(SCHEMA), 'schema changes allowed again')
    same(pb.decode('p3.Everything', bytes).item, {id = 1})
    same(pb.encode('p3.Everything', {mood = 'SAD'}), '\128\1\2')
  )"),
            "");
}

// One refused input. Keeping `bytes` as an expression lets a row call a helper such as nested(150)
// or pass something that is no string, like {}.
struct BadBytes {
  const char* type;
  const char* bytes;  // Lua expression
  // This may be just part of the message: some rows include the offset or length, others stop
  // before it.
  const char* error;
};

// After the table come checks that errors leave the module usable. The last script changes about a
// tenth of the bytes of a good message and cuts it at a random length. Its seed is set so a run
// can be repeated, and the pcall result is ignored because either outcome is acceptable.
TEST_F(PbTest, MalformedBytesRaiseLuaErrors) {
  // Both helpers are globals so that later Run calls can reach them. varint(300) takes 44, leaves
  // 2, and gives '\172\2'; the loop tests at its end, so varint(0) still yields one byte. nested
  // builds from the inside out, wrapping the string so far as field 2 with its length: two levels
  // give '\18\2\18\0'. Counting the outermost message, nested(99) is 100 messages deep.
  ASSERT_EQ(Run(R"(
    function varint(n)
      local s = ''
      repeat
        local b = n % 128
        n = (n - b) / 128
        s = s .. string.char(n > 0 and b + 128 or b)
      until n == 0
      return s
    end
    function nested(levels)
      local s = ''
      for _ = 1, levels do s = '\18' .. varint(#s) .. s end
      return s
    end
  )"),
            "");
  // Offsets count from zero and name where the item starts, so the overlong varint after 08 is
  // reported at 1, not at the byte where it passes the ten-byte limit. For missing data the offset
  // is where the data should begin: 12 05 61 gives 2. FF FF FF FF 7F decodes to field number 2^32
  // - 1, beyond the largest allowed, 2^29 - 1. In 1B 24 a group opened as field 3 meets the end
  // key of field 4.
  const std::vector<BadBytes> cases = {
      {"p2.A", "unhex('08')", "invalid varint at offset 1"},
      {"p2.A", "unhex('08 FF FF FF FF FF FF FF FF FF FF 01')", "invalid varint at offset 1"},
      {"p2.A", "unhex('FF')", "invalid varint at offset 0"},
      {"p2.B", "unhex('12 05 61')", "un-finished bytes (len 5 at offset 2)"},
      {"p2.B", "unhex('12 FF FF FF FF 0F')", "un-finished bytes"},
      {"p2.A", "unhex('0A 01 00')",
       "type mismatch for field 'a' at offset 1, varint expected for type int32, got bytes"},
      {"p2.B", "unhex('10 01')", "type mismatch for field 'b' at offset 1, bytes expected for type string, got varint"},
      {"p2.A", "unhex('0E')", "invalid wire type 6 at offset 0"},
      {"p2.A", "unhex('0F')", "invalid wire type 7"},
      {"p2.A", "unhex('00')", "invalid field number 0 at offset 0"},
      {"p2.A", "unhex('FF FF FF FF 7F 00')", "invalid field number"},
      {"p2.A", "unhex('1B 08 01')", "un-finished group (field 3)"},
      {"p2.A", "unhex('1B 24')", "unexpected end of group (field 4)"},
      {"p2.A", "unhex('0C')", "unexpected end of group (field 1)"},
      {"p2.Tree", "unhex('23 28 01')", "un-finished group (field 4)"},
      {"p2.F", "unhex('09 01 02')", "un-finished bytes (len 8 at offset 1)"},
      {"p2.F", "unhex('25 01')", "un-finished bytes (len 4 at offset 1)"},
      {"p2.D", "unhex('22 03 8E 02 9E')", "invalid varint"},
      {"p2.D", "unhex('22 05 01')", "un-finished bytes"},
      {"p3.Everything", "unhex('BA 01 02 08 01')", "type mismatch for field 'key'"},
      {"p3.Everything", "unhex('BA 01 03 0A 05 61')", "un-finished bytes"},
      {"p3.Everything", "unhex('8A 01 03 08 80 80')", "invalid varint"},
      {"p2.Tree", "nested(150)", "message nesting too deep (more than 100 levels)"},
      {"p2.A", "string.rep('\\27', 200)", "groups nested too deep"},
      {"p2.A", "{}", "bad argument #2 to 'pb.decode' (string/buffer/slice expected, got table)"},
      {"p2.Nope", "''", "bad argument #1 to 'pb.decode' (type 'p2.Nope' does not exists)"},
      {"p2.Color", "''", "type 'p2.Color' is an enum"},
  };
  // The expected text is put between double quotes because the messages themselves quote names
  // with single ones. A double quote inside a row's `error` would end the Lua string early.
  for (const BadBytes& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.bytes);
    // not a tail call, so the error names the function
    EXPECT_EQ(Run(std::string("fails(\"") + c.error + "\", function() local t = pb.decode('" + c.type + "', " +
                  c.bytes + ") return t end)"),
              "");
  }
  // Everything still works, and 99 levels are fine.
  EXPECT_EQ(Run("same(pb.decode('p2.A', '\\8\\1'), {a = 1}) pb.decode('p2.Tree', nested(99))"), "");
  // Random bytes: decoded or refused, never a crash.
  EXPECT_EQ(Run(R"(
    math.randomseed(3)
    local good = pb.encode('p3.Everything', {i32 = 1, s = 'x', item = {id = 2}, nums = {1, 2}, counts = {a = 1}, text = 't'})
    for i = 1, 3000 do
      local s = {}
      for j = 1, #good do
        local c = good:byte(j)
        if math.random() < 0.1 then c = math.random(0, 255) end
        s[j] = string.char(c)
      end
      pcall(pb.decode, 'p3.Everything', table.concat(s, '', 1, math.random(1, #good)))
    end
  )"),
            "");
}

// Each wrong value must raise an error naming the field or type concerned. The closing check fails
// an encode on `s` and then requires exactly 08 01 for p2.A, so bytes left over from the failed
// call would show up in front.
TEST_F(PbTest, BadValuesRaiseOnEncode) {
  // Strings given to integer fields are parsed, so those errors quote the text, while other wrong
  // values are reported by their Lua type. '#0x10000000000000000' is 2^64, one more than a uint64
  // holds. Array elements are reported under the array's name, but map entries under 'value', the
  // field of the entry type. The table that is its own `next` has no end, and the nesting limit is
  // what stops the recursion.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"pb.encode('nope', {})", "type 'nope' does not exists"},
      {"pb.encode('p3.Mood', {})", "type 'p3.Mood' is an enum"},
      {"pb.encode('p3.Everything', 5)", "table expected for message '.p3.Everything', got number"},
      {"pb.encode('p3.Everything', {i32 = 'abc'})", "integer expected for field 'i32', got 'abc'"},
      {"pb.encode('p3.Everything', {i64 = '#a'})", "integer expected for field 'i64', got '#a'"},
      {"pb.encode('p3.Everything', {i64 = '+12'})", "integer expected for field 'i64'"},
      {"pb.encode('p3.Everything', {u64 = '#0x10000000000000000'})", "integer expected for field 'u64'"},
      {"pb.encode('p3.Everything', {i32 = {}})", "number expected for field 'i32', got table"},
      {"pb.encode('p3.Everything', {d = 'x'})", "number expected for field 'd', got string"},
      {"pb.encode('p3.Everything', {s = {}})", "string expected for field 's', got table"},
      {"pb.encode('p3.Everything', {b = 'yes'})", "boolean expected for field 'b', got string"},
      {"pb.encode('p3.Everything', {mood = 'ANGRY'})", "invalid enum value 'ANGRY' for field 'mood'"},
      {"pb.encode('p3.Everything', {mood = true})", "enum name or number expected for field 'mood', got boolean"},
      {"pb.encode('p3.Everything', {item = 5})", "table expected for field 'item', got number"},
      {"pb.encode('p3.Everything', {nums = 5})", "table expected for field 'nums', got number"},
      {"pb.encode('p3.Everything', {nums = {1, 'x'}})", "integer expected for field 'nums', got 'x'"},
      {"pb.encode('p3.Everything', {counts = {a = 'x'}})", "integer expected for field 'value', got 'x'"},
      {"pb.encode('p3.Everything', {by_id = {[1] = 2}})", "table expected for field 'value', got number"},
      {"local t = {name = 'x'} t.next = t local r = pb.encode('p3.Node', t) return r", "message nesting too deep"},
      {"pb.encode('p3.Everything', {}, {})", "bad argument #3 to 'pb.encode' (pb.Buffer expected, got table)"},
      {"pb.option('nope')", "bad argument #1 to 'pb.option' (invalid option 'nope')"},
  };
  for (const auto& [call, text] : cases) {
    SCOPED_TRACE(call);
    // rfind with position 0 tests for a prefix. Rows starting with "local" are complete
    // statements, and putting "local r = " in front would not compile. The other rows are bare
    // calls; storing the result before returning it avoids a tail call, which would drop the
    // caller's frame and with it the function name that messages such as "to 'pb.encode'" contain.
    std::string body = std::string(call).rfind("local", 0) == 0 ? call : std::string("local r = ") + call + " return r";
    // The first row runs as fails("type 'nope' does not exists", function() local r =
    // pb.encode('nope', {}) return r end).
    EXPECT_EQ(Run(std::string("fails(\"") + text + "\", function() " + body + " end)"), "");
  }
  // The shared encode buffer is not left dirty by a failed encode.
  EXPECT_EQ(Run("pcall(pb.encode, 'p3.Everything', {i32 = 1, s = {}}) same(hex(pb.encode('p2.A', {a = 1})), '08 01')"),
            "");
}

}  // namespace
}  // namespace skiff::test
