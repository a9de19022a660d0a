#pragma once
// A rectangle of whole cells: the origin cell and a size in cells.
#include <cstdint>

#include <nlohmann/json.hpp>

#include "engine/core/FieldValue.h"

namespace skiff {

struct BoundsInt {
  int x = 0, y = 0, width = 0, height = 0;

  constexpr bool operator==(const BoundsInt&) const = default;
  constexpr bool Contains(int cx, int cy) const {
    return cx >= x && cy >= y && static_cast<int64_t>(cx) < static_cast<int64_t>(x) + width &&
           static_cast<int64_t>(cy) < static_cast<int64_t>(y) + height;
  }
  constexpr int64_t area() const { return static_cast<int64_t>(width) * height; }
};

// The largest tile map a template or a script may make: 2048 x 2048 cells.
constexpr int64_t MAX_TILEMAP_CELLS = int64_t{1} << 22;

// In templates: [x, y, width, height], whole numbers, a size of at most
// MAX_TILEMAP_CELLS whose far corner stays in 32 bits.
template <>
struct FieldValue<BoundsInt> {
  static nlohmann::json Write(const BoundsInt& b, const SerializeContext&) {
    return nlohmann::json::array({b.x, b.y, b.width, b.height});
  }
  static bool Read(const nlohmann::json& j, BoundsInt& out, const ResolveContext&) {
    if (!j.is_array() || j.size() != 4) return false;
    int64_t v[4];
    for (size_t i = 0; i < 4; ++i) {
      if (!j[i].is_number_integer()) return false;
      if (j[i].is_number_unsigned() && j[i].get<uint64_t>() > INT32_MAX) return false;
      v[i] = j[i].get<int64_t>();
      if (v[i] < INT32_MIN || v[i] > INT32_MAX) return false;
    }
    if (v[2] < 0 || v[3] < 0 || v[2] * v[3] > MAX_TILEMAP_CELLS) return false;
    if (v[0] + v[2] > INT32_MAX || v[1] + v[3] > INT32_MAX) return false;
    out = {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3])};
    return true;
  }
};

}  // namespace skiff
