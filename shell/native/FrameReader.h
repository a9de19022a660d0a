#pragma once
// Reassembles the socket's frames (a 16-bit big-endian body length, then
// the body) from reads of any size. Holds at most one partial frame plus
// the last read's bytes.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace skiff::shell {

class FrameReader {
 public:
  // Appends `bytes` and calls `message` with every complete body, in order.
  // A frame is taken only while more than its two header bytes are
  // buffered, so an empty body waits for one more byte behind it.
  void Receive(std::string_view bytes, const std::function<void(std::string_view body)>& message);
  size_t buffered() const { return mStream.size(); }
  void Clear() { mStream.clear(); }

 private:
  std::string mStream;
};

}  // namespace skiff::shell
