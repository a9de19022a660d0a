#pragma once
// The grid's cell type (Position, a script value type defined with the
// others in engine/core/Math.h) and the moves a path may take.
#include <cstdint>

#include "engine/core/Math.h"

namespace skiff {

// One step a path may take: a cell offset and the factor its cost is
// multiplied by.
struct PathMove {
  int32_t X = 0;
  int32_t Y = 0;
  float factor = 1;
};

}  // namespace skiff
