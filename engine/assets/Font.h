#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"

namespace skiff {

// A font file (TTF/OTF) as shipped, for the text renderer to rasterise.
class Font final : public Object {
  SKIFF_OBJECT(Font)
 public:
  Font() = default;
  Font(std::vector<uint8_t> bytes, std::string family, int size)
      : family(std::move(family)), size(size), mBytes(std::move(bytes)) {}

  const std::vector<uint8_t>& bytes() const { return mBytes; }
  // The family name the font is known by; the asset name when unset.
  std::string family;
  // Default point size; 0 when the bundle gave none.
  int size = 0;

 private:
  std::vector<uint8_t> mBytes;
};

}  // namespace skiff
