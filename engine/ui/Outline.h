#pragma once
#include "engine/ui/Shadow.h"

namespace skiff {

// Four shadows, one towards each diagonal by effectDistance: a rim around
// the graphic.
class Outline : public Shadow {
  SKIFF_OBJECT(Outline)
 public:
  void ModifyMesh(MeshBuilder& mesh) override;
};

}  // namespace skiff
