#pragma once
#include "engine/ui/BaseMeshEffect.h"

namespace skiff {

// Draws a copy of the mesh behind it, moved by effectDistance and coloured
// effectColor (its alpha times each vertex's when useGraphicAlpha).
class Shadow : public BaseMeshEffect {
  SKIFF_OBJECT(Shadow)
 public:
  Color effectColor{0, 0, 0, 0.5f};
  Vector2 effectDistance{1, -1};
  bool useGraphicAlpha = true;

  void ModifyMesh(MeshBuilder& mesh) override;

 protected:
  // Appends to `stream` a copy of `source` moved by (x, y) in the effect colour.
  void AppendCopy(std::vector<UIVertex>& stream, const std::vector<UIVertex>& source, float x, float y) const;
};

}  // namespace skiff
