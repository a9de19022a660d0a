/*
 * Rebuilds a graphic's mesh as two layers, a shifted and recoloured copy followed by the original
 * triangles. ModifyMesh reads the mesh out as a triangle stream, has AppendCopy write the copy,
 * and puts both back in one go.
 */
#include "engine/ui/Shadow.h"

namespace skiff {

SKIFF_DEFINE_TYPE(Shadow, BaseMeshEffect::StaticType()) {
  t.describe("Draws a moved, coloured copy of its graphic's mesh behind it.");
  t.field("effectColor", &Shadow::effectColor, "The copy's colour.");
  t.field("effectDistance", &Shadow::effectDistance, "How far the copy is moved, in local units.");
  t.field("useGraphicAlpha", &Shadow::useGraphicAlpha, "Whether the copy takes each vertex's alpha too.");
}

void Shadow::AppendCopy(std::vector<UIVertex>& stream, const std::vector<UIVertex>& source, float x, float y) const {
  const Color32 c = Color32::From(effectColor);
  for (UIVertex v : source) {
    v.position.x += x;
    v.position.y += y;
    // Adding 127 rounds to the nearest: 128 * 127 / 255 is 63.75 and becomes 64.
    const uint8_t a = useGraphicAlpha ? static_cast<uint8_t>((c.a * v.color.a + 127) / 255) : c.a;
    v.color = {c.r, c.g, c.b, a};
    stream.push_back(v);
  }
}

void Shadow::ModifyMesh(MeshBuilder& mesh) {
  std::vector<UIVertex> source;
  mesh.GetUIVertexStream(source);
  if (source.empty()) return;
  std::vector<UIVertex> stream;
  stream.reserve(source.size() * 2);
  AppendCopy(stream, source, effectDistance.x, effectDistance.y);  // first, so it is drawn behind
  stream.insert(stream.end(), source.begin(), source.end());
  // The stream already holds the original triangles, so without this they would be in the mesh
  // twice.
  mesh.Clear();
  mesh.AddUIVertexTriangleStream(stream);
}

}  // namespace skiff
