#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"

namespace skiff {

// Encoded audio (OGG, MP3, WAV) as shipped; the audio device decodes it.
// The length comes from the bundle's metadata, so nothing is decoded to
// know it.
class AudioClip final : public Object {
  SKIFF_OBJECT(AudioClip)
 public:
  AudioClip() = default;
  AudioClip(std::vector<uint8_t> bytes, float length) : mBytes(std::move(bytes)), mLength(length) {}

  const std::vector<uint8_t>& bytes() const { return mBytes; }
  // In seconds.
  float length() const { return mLength; }

 private:
  std::vector<uint8_t> mBytes;
  float mLength = 0;
};

}  // namespace skiff
