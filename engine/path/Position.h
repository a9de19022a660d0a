#pragma once
#include <cstdint>

namespace skiff {

// A cell of a path-finding grid.
struct Position {
  int32_t X = 0;
  int32_t Y = 0;
  constexpr bool operator==(const Position&) const = default;
};

// One step a path may take: a cell offset and the factor its cost is
// multiplied by.
struct PathMove {
  int32_t X = 0;
  int32_t Y = 0;
  float factor = 1;
};

}  // namespace skiff
