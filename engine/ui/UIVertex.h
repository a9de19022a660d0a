#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/Math.h"

namespace skiff {

// A colour of four bytes, as mesh vertices carry it.
struct Color32 {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  constexpr Color32() = default;
  constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color32&) const = default;

  static uint8_t Byte(float f) { return static_cast<uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); }
  static Color32 From(Color c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }
  Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
};

// One corner of a graphic's mesh, in its object's local units.
struct UIVertex {
  Vector3 position;
  Color32 color;
  Vector2 uv0;  // texture fractions, origin bottom-left
};

}  // namespace skiff
