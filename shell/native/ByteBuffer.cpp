/*
 * Builds and parses message bodies held in one byte string, for C++ callers and, through the type
 * registration, for scripts. Typed writes convert a value to wire order and append it through Put;
 * typed reads copy from mPos through Take and convert back. A buffer is in write or read mode from
 * construction on, and reading or writing in the wrong mode or after Close throws
 * std::logic_error. Buffers made by New are owned by a list here, not by the caller.
 */
#include "shell/native/ByteBuffer.h"

#include <cstring>
#include <deque>
#include <memory>
#include <type_traits>

#include "shell/native/Converter.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(ByteBuffer, Object::StaticType()) {
  t.describe("A message body: integers little-endian, floats big-endian, strings with a 16-bit byte count.");
  // The cast picks one of the two New overloads; the bare name would be ambiguous.
  t.staticMethod("New", static_cast<ByteBuffer* (*)()>(&ByteBuffer::New), "A buffer to write a message into.");
  t.staticMethod("New", static_cast<ByteBuffer* (*)(const std::string&)>(&ByteBuffer::New),
                 "A buffer reading the given bytes.")
      .params("bytes");
  t.method("WriteByte", &ByteBuffer::WriteByte, "Writes one byte.").params("v");
  t.method("WriteShort", &ByteBuffer::WriteShort, "Writes a 16-bit unsigned integer.").params("v");
  t.method("WriteInt", &ByteBuffer::WriteInt, "Writes a 32-bit integer.").params("v");
  t.method("WriteLong", &ByteBuffer::WriteLong, "Writes a 64-bit integer.").params("v");
  t.method("WriteFloat", &ByteBuffer::WriteFloat, "Writes a single-precision float.").params("v");
  t.method("WriteDouble", &ByteBuffer::WriteDouble, "Writes a double-precision float.").params("v");
  t.method("WriteString", &ByteBuffer::WriteString, "Writes a byte count, then the text.").params("v");
  t.method("WriteBytes", &ByteBuffer::WriteBytes, "Writes raw bytes.").params("bytes");
  t.method("WriteBuffer", &ByteBuffer::WriteBuffer, "Writes raw bytes.").params("bytes");
  t.method("ReadByte", &ByteBuffer::ReadByte, "Reads one byte.");
  t.method("ReadShort", &ByteBuffer::ReadShort, "Reads a 16-bit unsigned integer.");
  t.method("ReadInt", &ByteBuffer::ReadInt, "Reads a 32-bit integer.");
  t.method("ReadLong", &ByteBuffer::ReadLong, "Reads a 64-bit integer.");
  t.method("ReadFloat", &ByteBuffer::ReadFloat, "Reads a single-precision float.");
  t.method("ReadDouble", &ByteBuffer::ReadDouble, "Reads a double-precision float.");
  t.method("ReadString", &ByteBuffer::ReadString, "Reads a byte count, then the text.");
  t.method("ReadBytes", &ByteBuffer::ReadBytes, "Reads every remaining byte.");
  t.method("ReadBuffer", &ByteBuffer::ReadBuffer, "Reads every remaining byte.");
  t.method("ToBytes", &ByteBuffer::ToBytes, "A copy of every byte written.");
  t.method("Flush", &ByteBuffer::Flush, "Flushes the writer.");
  t.method("Close", &ByteBuffer::Close, "Drops the bytes; the buffer is not used again.");
}

namespace {
std::deque<std::unique_ptr<ByteBuffer>>& Owned() {
  static std::deque<std::unique_ptr<ByteBuffer>> owned;
  return owned;
}
// The returned pointer survives changes to the deque, which holds pointers rather than buffers. It
// ends when the buffer is swept after Close, pushed out as the oldest, or freed by
// FreeScriptBuffers.
ByteBuffer* Keep(std::unique_ptr<ByteBuffer> buffer) {
  auto& owned = Owned();
  // Sweeping closed buffers first spares open ones: 4096 entries with one closed drop to 4095, and
  // nothing is pushed out.
  std::erase_if(owned, [](const auto& b) { return b->closed(); });
  if (owned.size() >= ByteBuffer::MAX_SCRIPT_BUFFERS) owned.pop_front();
  owned.push_back(std::move(buffer));
  return owned.back().get();
}
}  // namespace

ByteBuffer* ByteBuffer::New() { return Keep(std::make_unique<ByteBuffer>()); }
ByteBuffer* ByteBuffer::New(const std::string& bytes) { return Keep(std::make_unique<ByteBuffer>(bytes)); }
size_t ByteBuffer::ScriptBuffers() { return Owned().size(); }
void ByteBuffer::FreeScriptBuffers() { Owned().clear(); }

void ByteBuffer::NeedWrite() const {
  if (mClosed) throw std::logic_error("ByteBuffer: closed");
  if (mReading) throw std::logic_error("ByteBuffer: read-mode buffer cannot be written");
}

void ByteBuffer::Put(const void* in, size_t n) {
  NeedWrite();
  mStream.append(static_cast<const char*>(in), n);
}

void ByteBuffer::Take(void* out, size_t n) {
  if (mClosed) throw std::logic_error("ByteBuffer: closed");
  if (!mReading) throw std::logic_error("ByteBuffer: write-mode buffer cannot be read");
  // The check precedes the copy, so a short read throws with mPos and the output untouched. It
  // also keeps mPos within the stream, so remaining() cannot wrap.
  if (remaining() < n) throw ByteBufferUnderflow("ByteBuffer: read past the end");
  std::memcpy(out, mStream.data() + mPos, n);
  mPos += n;
}

// The conversion is its own inverse, so PutValue and TakeValue share it. On the wire the int 1 is
// 01 00 00 00 and the float 1.0 is 3F 80 00 00.
template <class T>
T ByteBuffer::Wire(T x) {
  if constexpr (std::is_floating_point_v<T>)
    return Converter::ToBig(x);
  else
    return Converter::ToLittle(x);
}

void ByteBuffer::WriteByte(int v) { PutValue(static_cast<uint8_t>(v)); }
// The cast keeps the low 16 bits: -1 is stored as 65535, and ReadShort returns 65535.
void ByteBuffer::WriteShort(int v) { PutValue(static_cast<uint16_t>(v)); }
void ByteBuffer::WriteInt(int32_t v) { PutValue(v); }
void ByteBuffer::WriteLong(int64_t v) { PutValue(v); }
void ByteBuffer::WriteFloat(float v) { PutValue(v); }
void ByteBuffer::WriteDouble(double v) { PutValue(v); }
void ByteBuffer::WriteString(std::string_view v) {
  // The count keeps the low 16 bits; longer text is cut to what the count
  // says, so a reader never loses its place in the body.
  const size_t n = v.size() & 0xFFFF;
  // A text of 70000 bytes gives n = 4464, and exactly 4464 bytes follow the count.
  WriteShort(static_cast<int>(n));
  Put(v.data(), n);
}
void ByteBuffer::WriteBytes(std::string_view bytes) { Put(bytes.data(), bytes.size()); }

int ByteBuffer::ReadByte() { return TakeValue<uint8_t>(); }
int ByteBuffer::ReadShort() { return TakeValue<uint16_t>(); }
int32_t ByteBuffer::ReadInt() { return TakeValue<int32_t>(); }
int64_t ByteBuffer::ReadLong() { return TakeValue<int64_t>(); }
float ByteBuffer::ReadFloat() { return TakeValue<float>(); }
double ByteBuffer::ReadDouble() { return TakeValue<double>(); }
std::string ByteBuffer::ReadString() {
  const size_t start = mPos;
  const auto n = static_cast<size_t>(ReadShort());
  if (remaining() < n) {
    mPos = start;  // a cut string leaves the reader where it was
    throw ByteBufferUnderflow("ByteBuffer: string past the end");
  }
  std::string s = mStream.substr(mPos, n);
  mPos += n;
  return s;
}
std::string ByteBuffer::ReadBytes() {
  std::string s(remaining(), '\0');
  // Take runs even for zero bytes, so a closed buffer throws here instead of returning an empty
  // string.
  Take(s.data(), s.size());
  return s;
}

// The read position plays no part: a half-read buffer still returns its whole body.
std::string ByteBuffer::ToBytes() const {
  if (mClosed) throw std::logic_error("ByteBuffer: closed");
  return mStream;
}

void ByteBuffer::Close() {
  mStream.clear();
  mStream.shrink_to_fit();
  mPos = 0;
  // A buffer from New stays in the owner list until the next New sweeps it, so later use still
  // meets the mClosed checks.
  mClosed = true;
}

}  // namespace skiff::shell
