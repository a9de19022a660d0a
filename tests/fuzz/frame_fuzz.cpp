// Frame reassembly: any byte stream, cut into reads anywhere, gives the
// same bodies as when read whole, and the buffer never holds more than one
// partial frame plus the last read.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "shell/native/FrameReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t step = data[0] % 64 + 1;  // the read size
  const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<std::string> whole, pieces;
  skiff::shell::FrameReader a, b;
  a.Receive(stream, [&](std::string_view body) { whole.emplace_back(body); });
  for (size_t at = 0; at < stream.size(); at += step) {
    b.Receive(stream.substr(at, step), [&](std::string_view body) { pieces.emplace_back(body); });
    if (b.buffered() > 2 + 0xFFFF + step) std::abort();
  }
  if (whole != pieces || a.buffered() != b.buffered()) std::abort();
  size_t used = 0;
  for (const auto& body : whole) used += 2 + body.size();
  if (used + a.buffered() != stream.size()) std::abort();
  return 0;
}
