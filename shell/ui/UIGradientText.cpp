/*
 * Recolours a label's mesh vertex by vertex: ModifyMesh pulls it out as a triangle stream, picks
 * each colour by the vertex's place in its group of six, and puts the stream back.
 */
#include "shell/ui/UIGradientText.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(UIGradientText, BaseMeshEffect::StaticType()) {
  t.describe("Colours each character of its label from topColor at the top to bottomColor at the bottom.");
  t.hideFromScripts();
  t.field("topColor", &UIGradientText::topColor, "The colour of the upper corners.");
  t.field("bottomColor", &UIGradientText::bottomColor, "The colour of the lower corners.");
}

void UIGradientText::ModifyMesh(MeshBuilder& mesh) {
  if (!isActiveAndEnabled()) return;
  mVertexList.clear();
  mesh.GetUIVertexStream(mVertexList);
  const Color32 top = Color32::From(topColor), bottom = Color32::From(bottomColor);
  // Stream corners per character: top-left, top-right, bottom-right twice,
  // bottom-left, top-left.
  for (size_t i = 0; i < mVertexList.size(); ++i) {
    // Vertex 8 gives corner 2, the second character's bottom right, so it takes bottomColor.
    const size_t corner = i % 6;
    mVertexList[i].color = corner == 0 || corner == 1 || corner == 5 ? top : bottom;
  }
  mesh.Clear();
  mesh.AddUIVertexTriangleStream(mVertexList);
}

}  // namespace skiff::shell
