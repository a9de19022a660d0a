#pragma once
#include <vector>

#include "engine/ui/BaseMeshEffect.h"

namespace skiff::shell {

// Colours every character of its label with a vertical two-colour gradient:
// the top corners topColor, the bottom ones bottomColor, replacing the
// label's colour (alpha included). The mesh comes back as a triangle stream.
class UIGradientText : public BaseMeshEffect {
  SKIFF_OBJECT(UIGradientText)
 public:
  Color topColor{1, 1, 1, 1};
  Color bottomColor{0, 0, 0, 1};

  void ModifyMesh(MeshBuilder& mesh) override;

 private:
  std::vector<UIVertex> mVertexList;  // reused between rebuilds
};

}  // namespace skiff::shell
