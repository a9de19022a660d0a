// pb.load / pb.loadfile / pb.clear / pb.state on protoc's descriptor sets:
// what loads, what is refused (without partial loads), type replacement,
// cross-file references resolved across separate loads, separate states.
#include <string>

#include <gtest/gtest.h>

#include "tests/engine/luaext_pb/PbFixture.h"

namespace skiff::test {
namespace {

using PbSchemaTest = PbFixture;

// A descriptor set is a repeated field of file entries, so a cut on the border between the two
// entries still parses, while a cut elsewhere ends inside an entry; that is why exactly one
// boundary is counted. The loop stops at #blob - 1, which keeps the complete set out of the count,
// and the clear before each load makes the pb.type checks speak for that load alone.
TEST_F(PbSchemaTest, LoadReportsSuccessAndRefusesBrokenSetsWhole) {
  EXPECT_EQ(Run(R"(
    local f = assert(io.open(SCHEMA, 'rb'))
    local blob = f:read('*a')
    f:close()
    same({pb.load(blob)}, {true, #blob}, 'reload')
    same({pb.load('')}, {true, 0}, 'an empty set')

    -- every truncation is refused with an offset inside the data and nothing of it kept,
    -- except the cut between the two files, which is a valid set of one file
    local boundaries = 0
    for cut = 1, #blob - 1 do
      pb.clear()
      local ok, pos = pb.load(blob:sub(1, cut))
      if ok then
        boundaries = boundaries + 1
        assert(pb.type('p2.A') and not pb.type('p3.Everything'), 'the cut at ' .. cut .. ' loaded kinds2 only')
      else
        assert(pos >= 0 and pos <= cut, 'offset ' .. pos .. ' for a cut at ' .. cut)
        assert(pb.type('p2.A') == nil, 'partial load at ' .. cut)
      end
    end
    same(boundaries, 1)
    -- bytes that are not a descriptor set at all
    for _, bad in ipairs({'\255', '\10\5abc', '\10\2\34\0', '\13\0\0\0\0', '\10\4\34\2\10\0'}) do
      same(pb.load(bad), false, pb.tohex(bad))
    end
    same({pb.loadfile(DIR .. '/missing.pb')}, {false, 0, "cannot open file '" .. DIR .. "/missing.pb'"})

    -- two sets concatenated are one set; loading again replaces the types
    pb.clear()
    same({pb.load(blob .. blob)}, {true, 2 * #blob})
    same(pb.decode('p2.A', '\8\1'), {a = 1})
  )"),
            "");
}

// Field types are looked up by name when a field is used, so the dependent file can be loaded
// first. In '\130\2\0' the key is 2 + 2 * 128 = 258 = 32 * 8 + 2, field 32 with length 0, so even
// an empty sub-message needs its type.
TEST_F(PbSchemaTest, ReferencesAcrossFilesResolveWhenBothAreLoaded) {
  // Without --include_imports protoc writes just the named file, so k3.pb refers to .p2.Scalars
  // without defining it.
  ASSERT_EQ(Protoc("-o " + mDir.str() + "/k2.pb kinds2.proto"), "");
  ASSERT_EQ(Protoc("-o " + mDir.str() + "/k3.pb kinds3.proto"), "");
  EXPECT_EQ(Run(R"(
    pb.clear()
    assert(pb.loadfile(DIR .. '/k3.pb'))
    assert(pb.type('p2.Scalars') == nil)
    same(pb.encode('p3.Everything', {i32 = 1}), '\8\1')
    fails("type '.p2.Scalars' does not exists", pb.encode, 'p3.Everything', {old = {f_int32 = 1}})
    fails("type '.p2.Scalars' does not exists", pb.decode, 'p3.Everything', '\130\2\0')
    assert(pb.loadfile(DIR .. '/k2.pb'))
    same(pb.decode('p3.Everything', pb.encode('p3.Everything', {old = {f_int32 = 1}})).old, {f_int32 = 1})
  )"),
            "");
}

// Defaults are off so that the compared tables hold only decoded fields. Key 15 is field 2 with
// four bytes of data; once g is gone those bytes are stepped over and key 25, field 4, still reads
// -0.5.
TEST_F(PbSchemaTest, ClearRemovesTypesAndFields) {
  EXPECT_EQ(Run(R"(
    pb.option('no_default_values')
    pb.clear('p2.A')
    assert(pb.type('p2.A') == nil and pb.type('p2.B'))
    -- a message whose field type was removed reports it
    pb.clear('p3.Item')
    fails("type '.p3.Item' does not exists", pb.encode, 'p3.Everything', {item = {}})
    pb.clear('p2.F', 'g')
    same(select('#', pb.field('p2.F', 'g')), 0)
    same(pb.decode('p2.F', unhex('15 FE FF FF FF 25 00 00 00 BF')), {k = -0.5}, 'the removed field is skipped')
    pb.clear()
    assert(pb.type('p2.B') == nil)
    for _ in pb.types() do error('types left after clear') end
    fails("type 'p2.B' does not exists", pb.decode, 'p2.B', '')
    assert(pb.loadfile(SCHEMA))
    same(pb.decode('p2.F', unhex('15 FE FF FF FF')), {g = -2})
  )"),
            "");
}

// Clearing p2.A in the second state makes that type a marker: present means the first state is
// attached, absent means the second. The last loop clears each name while iterating, and the loop
// after it shows that no type was skipped.
TEST_F(PbSchemaTest, StatesAreSeparateDatabases) {
  EXPECT_EQ(Run(R"(
    local first = pb.state()
    same(tostring(first):match('^pb.State'), 'pb.State')
    same(pb.state(nil), first, 'detaching returns the old state')
    assert(pb.type('p2.A') == nil, 'a fresh state is empty')
    local f = assert(io.open(SCHEMA, 'rb'))
    local blob = f:read('*a')
    f:close()
    assert(pb.load(blob))
    pb.clear('p2.A')
    local second = pb.state(first)
    assert(second ~= first and pb.type('p2.A'), 'the first state kept its types')
    pb.state(second)
    assert(pb.type('p2.A') == nil)
    fails('bad argument #1 to', pb.state, {})
    -- iterating types while they change
    pb.state(first)
    for name in pb.types() do pb.clear(name) end
    for _ in pb.types() do error('left') end
  )"),
            "");
}

}  // namespace
}  // namespace skiff::test
