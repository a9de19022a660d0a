/*
 * Pins down the byte layout of network messages and how a stream of reads is cut back into frames.
 * ByteBuffer either writes values or reads them from given bytes, and Converter provides the byte
 * swapping. FrameReader keeps incomplete input between calls and passes on a body once it is
 * complete, so its result must not depend on how the stream was split.
 */
#include "shell/native/ByteBuffer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "shell/native/Converter.h"
#include "shell/native/FrameReader.h"

namespace skiff::shell {
namespace {

// The loop variable is unsigned because a negative char would shift to a negative index into the
// digits.
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

TEST(ByteBufferTest, WritesTheWireEncodings) {
  // The two number families differ: integers go out with the low byte first, floats and doubles
  // with the high byte first. WriteByte keeps only the low eight bits, so 0x1FF becomes FF. A
  // string is preceded by its length in two bytes, low byte first, so "ok" starts with 02 00.
  const struct {
    std::function<void(ByteBuffer&)> write;
    const char* hex;
  } cases[] = {
      {[](ByteBuffer& b) { b.WriteByte(0x1FF); }, "FF"},
      {[](ByteBuffer& b) { b.WriteShort(0x1234); }, "34 12"},
      {[](ByteBuffer& b) { b.WriteInt(1); }, "01 00 00 00"},
      {[](ByteBuffer& b) { b.WriteInt(-2); }, "FE FF FF FF"},
      {[](ByteBuffer& b) { b.WriteLong(0x0102030405060708LL); }, "08 07 06 05 04 03 02 01"},
      {[](ByteBuffer& b) { b.WriteFloat(1); }, "3F 80 00 00"},
      {[](ByteBuffer& b) { b.WriteDouble(1); }, "3F F0 00 00 00 00 00 00"},
      {[](ByteBuffer& b) { b.WriteString("ok"); }, "02 00 6F 6B"},
      {[](ByteBuffer& b) { b.WriteString(""); }, "00 00"},
      {[](ByteBuffer& b) { b.WriteBytes(std::string("\0\1", 2)); }, "00 01"},
  };
  for (const auto& c : cases) {
    ByteBuffer b;
    c.write(b);
    EXPECT_EQ(Hex(b.ToBytes()), c.hex);
  }
}

TEST(ByteBufferTest, ReadsBackWhatWasWrittenAndRefusesToReadPastTheEnd) {
  ByteBuffer w;
  w.WriteByte(200);
  w.WriteShort(65535);
  w.WriteInt(-123456);
  w.WriteLong(-9000000000LL);
  w.WriteFloat(2.5f);
  w.WriteDouble(-0.125);
  w.WriteString("h\xC3\xA9llo");
  w.WriteBytes("tail");
  // Bytes given to the constructor make a reader, while the default constructor makes a writer.
  // Values have to be read in the order they were written, since the bytes carry no type marks.
  ByteBuffer r(w.ToBytes());
  // Bytes and shorts come back unsigned: 200 and 65535 do not turn negative.
  EXPECT_EQ(r.ReadByte(), 200);
  EXPECT_EQ(r.ReadShort(), 65535);
  EXPECT_EQ(r.ReadInt(), -123456);
  EXPECT_EQ(r.ReadLong(), -9000000000LL);
  EXPECT_EQ(r.ReadFloat(), 2.5f);
  EXPECT_EQ(r.ReadDouble(), -0.125);
  EXPECT_EQ(r.ReadString(), "h\xC3\xA9llo");
  // ReadBytes takes everything that is left, so it comes last and the next read throws.
  EXPECT_EQ(r.ReadBytes(), "tail");
  EXPECT_THROW(r.ReadByte(), ByteBufferUnderflow);

  ByteBuffer afterShort(std::string("\x01\x02\x03\x04\x05", 5));
  afterShort.ReadShort();
  EXPECT_EQ(afterShort.ReadBytes(), "\x03\x04\x05");

  // A string whose count runs past the end leaves the reader in place.
  ByteBuffer cut(
      std::string("\x05\x00"
                  "ab",
                  4));
  EXPECT_THROW(cut.ReadString(), ByteBufferUnderflow);
  // The count of 5 was already looked at, but none of the four bytes is consumed when only two
  // follow it.
  EXPECT_EQ(cut.remaining(), 4u);
  EXPECT_THROW(cut.ReadLong(), ByteBufferUnderflow);
  // The same four bytes 05 00 61 62, read low byte first, give 0x62610005.
  EXPECT_EQ(cut.ReadInt(), 0x62610005);

  // Modes and closing.
  EXPECT_THROW(w.ReadByte(), std::logic_error);
  EXPECT_THROW(r.WriteByte(1), std::logic_error);
  w.Close();
  EXPECT_TRUE(w.closed());
  EXPECT_THROW(w.WriteByte(1), std::logic_error);
  EXPECT_THROW(w.ToBytes(), std::logic_error);
}

// The expected values hold on a little-endian machine, where GetBigEndian reverses the bytes and
// GetLittleEndian returns its argument. Reversing twice restores the value.
TEST(ByteBufferTest, ConverterReversesOnlyForTheOtherByteOrder) {
  EXPECT_EQ(Converter::GetBigEndian(uint16_t{0x1234}), uint16_t{0x3412});
  EXPECT_EQ(Converter::GetBigEndian(int32_t{0x01020304}), int32_t{0x04030201});
  EXPECT_EQ(Converter::GetBigEndian(int64_t{0x0102030405060708}), int64_t{0x0807060504030201});
  EXPECT_EQ(Converter::GetLittleEndian(uint32_t{0x01020304}), uint32_t{0x01020304});
  EXPECT_EQ(Converter::GetBigEndian(Converter::GetBigEndian(3.75)), 3.75);
  EXPECT_EQ(Converter::GetBigEndian(Converter::GetBigEndian(-1.5f)), -1.5f);
}

// Frames as they come off the socket in reads of any size.
class FrameReaderTest : public ::testing::Test {
 protected:
  void Feed(const std::string& bytes) {
    // The view is copied into a string at once, so the test does not depend on how long the reader
    // keeps its buffer.
    reader.Receive(bytes, [this](std::string_view body) { bodies.emplace_back(body); });
  }
  // The header holds the body size without itself, high byte first, so 300 bytes give 01 2C. Two
  // bytes limit a body to 65535.
  static std::string Frame(const std::string& body) {
    return std::string{static_cast<char>(body.size() >> 8), static_cast<char>(body.size() & 0xFF)} + body;
  }
  FrameReader reader;
  std::vector<std::string> bodies;
};

TEST_F(FrameReaderTest, SplitsAndJoinsReads) {
  Feed(Frame("one") + Frame("two"));
  EXPECT_EQ(bodies, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(reader.buffered(), 0u);

  bodies.clear();
  const std::string f = Frame("split over three reads");
  Feed(f.substr(0, 1));  // a lone header byte
  // Completes the header and brings the first four of 22 body bytes.
  Feed(f.substr(1, 5));
  EXPECT_TRUE(bodies.empty());
  Feed(f.substr(6));
  EXPECT_EQ(bodies, (std::vector<std::string>{"split over three reads"}));

  // An empty body waits for a byte behind it.
  bodies.clear();
  Feed(Frame(""));
  EXPECT_TRUE(bodies.empty());
  EXPECT_EQ(reader.buffered(), 2u);
  Feed(Frame("x"));
  EXPECT_EQ(bodies, (std::vector<std::string>{"", "x"}));

  bodies.clear();
  // The largest size, with header FF FF; read as signed chars, those bytes would give a wrong
  // length.
  const std::string big(65535, 'z');
  Feed(Frame(big));
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0], big);
}

TEST_F(FrameReaderTest, TenThousandFramesOneByteAtATime) {
  std::string stream;
  // Up to six dots vary the frame length. No body is empty, so nothing waits in the reader at the
  // end.
  for (int i = 0; i < 10000; ++i) stream += Frame(std::to_string(i) + std::string(i % 7, '.'));
  for (char c : stream) Feed(std::string(1, c));
  ASSERT_EQ(bodies.size(), 10000u);
  for (int i = 0; i < 10000; i += 997) EXPECT_EQ(bodies[i], std::to_string(i) + std::string(i % 7, '.'));
  EXPECT_EQ(reader.buffered(), 0u);
}

}  // namespace
}  // namespace skiff::shell
