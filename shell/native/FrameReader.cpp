/*
 * Buffers socket bytes, passes on each completed body and erases the consumed frames once after
 * the loop.
 */
#include "shell/native/FrameReader.h"

#include <cstdint>

namespace skiff::shell {

void FrameReader::Receive(std::string_view bytes, const std::function<void(std::string_view body)>& message) {
  mStream.append(bytes);
  size_t pos = 0;
  while (mStream.size() - pos > 2) {
    const size_t length =
        (static_cast<size_t>(static_cast<uint8_t>(mStream[pos])) << 8) | static_cast<uint8_t>(mStream[pos + 1]);
    if (mStream.size() - pos - 2 < length) break;  // the header stays for the next read
    // The view points into mStream, so the callback must not call Receive or Clear.
    message(std::string_view(mStream).substr(pos + 2, length));
    pos += 2 + length;
  }
  mStream.erase(0, pos);
}

}  // namespace skiff::shell
