#pragma once
#include "engine/core/Component.h"
#include "engine/ui/MeshBuilder.h"

namespace skiff {

// The mesh-effect hook: every time a graphic's mesh is rebuilt, each
// enabled effect on the same object gets the mesh, in component order, and
// may rewrite it in place before it is drawn (outlines, shadows, colour
// gradients, letter spacing).
class BaseMeshEffect : public Behaviour {
  SKIFF_OBJECT(BaseMeshEffect)
 public:
  virtual void ModifyMesh(MeshBuilder& mesh) = 0;
};

}  // namespace skiff
