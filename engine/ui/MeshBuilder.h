#pragma once
#include "engine/ui/VertexHelper.h"

namespace skiff {

// What the mesh-effect hook hands each effect: the graphic's vertices and
// triangle indices, read and rewritten as quads or as a triangle stream.
using MeshBuilder = VertexHelper;

}  // namespace skiff
