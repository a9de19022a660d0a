/*
 * Rebuilds a graphic's triangle stream as four offset copies followed by the untouched source,
 * which comes last so that it is drawn over its own rim.
 */
#include "engine/ui/Outline.h"

namespace skiff {

SKIFF_DEFINE_TYPE(Outline, Shadow::StaticType()) {
  t.describe("Draws four coloured copies of its graphic's mesh around it, one towards each diagonal.");
}

void Outline::ModifyMesh(MeshBuilder& mesh) {
  std::vector<UIVertex> source;
  mesh.GetUIVertexStream(source);
  if (source.empty()) return;
  std::vector<UIVertex> stream;
  // Room for four copies and the source: 6 vertices need 30.
  stream.reserve(source.size() * 5);
  const float x = effectDistance.x, y = effectDistance.y;
  for (const Vector2 d : {Vector2{x, y}, Vector2{x, -y}, Vector2{-x, y}, Vector2{-x, -y}})
    AppendCopy(stream, source, d.x, d.y);
  stream.insert(stream.end(), source.begin(), source.end());
  mesh.Clear();
  mesh.AddUIVertexTriangleStream(stream);
}

}  // namespace skiff
