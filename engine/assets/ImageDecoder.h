#pragma once
// The PNG and JPEG decoder textures use: stb_image's, built in
// ImageDecoder.cpp rather than taken from the system library, with only
// those two formats, a bound on sides, zeroed allocations (it reads tables a
// damaged JPEG never defined from memory it did not fill) and a bound on the
// buffers one decode may take. Call it through the stbi_ functions.
#include <cstddef>

#include <stb/stb_image.h>

namespace skiff {

class ImageDecoder {
 public:
  // While one lives, no single buffer the decoder asks for on this thread
  // may exceed `bytes` (the request fails instead). The decoder sizes
  // buffers by the lengths a PNG's chunks claim and grows its inflate buffer
  // for as long as the data inflates, so a small hostile image could
  // otherwise take gigabytes. Outside one there is no bound.
  class Budget {
   public:
    explicit Budget(size_t bytes);
    ~Budget();
    Budget(const Budget&) = delete;
    Budget& operator=(const Budget&) = delete;

   private:
    size_t mBefore;
  };
  // The largest side STBI_MAX_DIMENSIONS lets through.
  static constexpr int MAX_SIDE = 16384;
};

}  // namespace skiff
