// Message bodies from a server: any bytes read with any sequence of reads
// either give values or refuse cleanly, never read outside the body, and a
// refused read consumes nothing.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "shell/native/ByteBuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t ops = data[0] % 16 + 1;
  if (size < 1 + ops) return 0;
  skiff::shell::ByteBuffer b(std::string(reinterpret_cast<const char*>(data) + 1 + ops, size - 1 - ops));
  for (size_t i = 0; i < ops; ++i) {
    const size_t before = b.remaining();
    try {
      switch (data[1 + i] % 9) {
        case 0:
          b.ReadByte();
          break;
        case 1:
          b.ReadShort();
          break;
        case 2:
          b.ReadInt();
          break;
        case 3:
          b.ReadLong();
          break;
        case 4:
          b.ReadFloat();
          break;
        case 5:
          b.ReadDouble();
          break;
        case 6:
          if (b.ReadString().size() + 2 != before - b.remaining()) std::abort();
          break;
        case 7:
          b.ReadBytes();
          break;
        default:
          b.ReadBuffer();
          break;
      }
    } catch (const skiff::shell::ByteBufferUnderflow&) {
      if (b.remaining() != before) std::abort();
    }
    if (b.remaining() > before) std::abort();
  }
  return 0;
}
