#pragma once
#include <vector>

#include "engine/render/RenderBackend.h"

namespace skiff {

// Cuts triangle meshes to an axis-aligned rect on the CPU, so every
// backend (the recording one included) shows the same clipped result and
// rotated content clips too.
class MeshClipper {
 public:
  // Keeps the parts of the triangles inside `clip`; colours and uvs are
  // interpolated along the cut edges. Triangles wholly inside stay as they
  // are.
  static void Clip(std::vector<DrawVertex>& vertices, std::vector<int>& indices, Rect clip);
};

}  // namespace skiff
