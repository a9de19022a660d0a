#pragma once
// A message body: written by the scripts (write mode) or read by them (read
// mode). Integers are little-endian, floats big-endian, strings a 16-bit
// byte count then UTF-8 bytes. Reading past the end raises
// ByteBufferUnderflow; nothing is read then.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/TypeRegistry.h"

namespace skiff::shell {

struct ByteBufferUnderflow : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class ByteBuffer : public Object {
  SKIFF_OBJECT(ByteBuffer)
 public:
  // Write mode.
  ByteBuffer() = default;
  // Read mode over a copy of `bytes`.
  explicit ByteBuffer(std::string_view bytes) : mStream(bytes), mReading(true) {}
  ~ByteBuffer() override = default;

  void WriteByte(int v);
  void WriteShort(int v);
  void WriteInt(int32_t v);
  void WriteLong(int64_t v);
  void WriteFloat(float v);
  void WriteDouble(double v);
  void WriteString(std::string_view v);
  void WriteBytes(std::string_view bytes);
  void WriteBuffer(std::string_view bytes) { WriteBytes(bytes); }

  int ReadByte();
  int ReadShort();
  int32_t ReadInt();
  int64_t ReadLong();
  float ReadFloat();
  double ReadDouble();
  std::string ReadString();
  // Every byte not read yet.
  std::string ReadBytes();
  std::string ReadBuffer() { return ReadBytes(); }

  // A copy of every byte written.
  std::string ToBytes() const;
  void Flush() {}
  // Drops the bytes; the buffer is unusable afterwards.
  void Close();
  bool closed() const { return mClosed; }
  bool reading() const { return mReading; }
  size_t remaining() const { return mStream.size() - mPos; }

  // For the scripts: buffers held by the host until closed. Closed ones are
  // freed by the next New; past MAX_SCRIPT_BUFFERS open ones the oldest is
  // freed, so a script that never closes its buffers cannot grow memory.
  static ByteBuffer* New();
  static ByteBuffer* New(const std::string& bytes);
  static constexpr size_t MAX_SCRIPT_BUFFERS = 4096;
  static size_t ScriptBuffers();
  static void FreeScriptBuffers();

 private:
  void NeedWrite() const;
  void Take(void* out, size_t n);
  void Put(const void* in, size_t n);
  // A value in wire order: integers little-endian, floats big-endian.
  template <class T>
  static T Wire(T x);
  template <class T>
  void PutValue(T v) {
    const T x = Wire(v);
    Put(&x, sizeof x);
  }
  template <class T>
  T TakeValue() {
    T x;
    Take(&x, sizeof x);
    return Wire(x);
  }
  std::string mStream;
  size_t mPos = 0;
  bool mReading = false;
  bool mClosed = false;
};

}  // namespace skiff::shell
