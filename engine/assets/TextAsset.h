#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"

namespace skiff {

// Raw bytes of a data file (Lua, JSON, text); text() reads them as UTF-8.
class TextAsset final : public Object {
  SKIFF_OBJECT(TextAsset)
 public:
  TextAsset() = default;
  explicit TextAsset(std::vector<uint8_t> bytes) : mBytes(std::move(bytes)) {}

  const std::vector<uint8_t>& bytes() const { return mBytes; }
  std::string text() const { return std::string(mBytes.begin(), mBytes.end()); }

 private:
  std::vector<uint8_t> mBytes;
};

}  // namespace skiff
