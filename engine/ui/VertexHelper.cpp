/*
 * Builds and rewrites an indexed triangle mesh. AddTriangle checks indices against the vertices
 * present at that moment, so vertices must go in before the triangles that use them.
 * GetUIVertexStream flattens the mesh and AddUIVertexTriangleStream appends such a stream, so an
 * effect that replaces the mesh must call Clear in between or the old triangles stay.
 */
#include "engine/ui/VertexHelper.h"

namespace skiff {

void VertexHelper::Clear() {
  mVertices.clear();
  mIndices.clear();
}

bool VertexHelper::AddTriangle(int i0, int i1, int i2) {
  const int n = currentVertCount();
  for (int i : {i0, i1, i2})
    if (i < 0 || i >= n) return false;
  mIndices.insert(mIndices.end(), {i0, i1, i2});
  return true;
}

void VertexHelper::AddUIVertexQuad(const UIVertex (&quad)[4]) {
  const int first = currentVertCount();
  for (const UIVertex& v : quad) mVertices.push_back(v);
  // With 4 vertices already present, first is 4 and the triangles are (4, 5, 6) and (6, 7, 4).
  AddTriangle(first, first + 1, first + 2);
  AddTriangle(first + 2, first + 3, first);
}

void VertexHelper::PopulateUIVertex(UIVertex& v, int i) const {
  if (i >= 0 && i < currentVertCount()) v = mVertices[static_cast<size_t>(i)];
}

void VertexHelper::SetUIVertex(const UIVertex& v, int i) {
  if (i >= 0 && i < currentVertCount()) mVertices[static_cast<size_t>(i)] = v;
}

void VertexHelper::GetUIVertexStream(std::vector<UIVertex>& stream) const {
  stream.clear();
  stream.reserve(mIndices.size());
  for (int i : mIndices) stream.push_back(mVertices[static_cast<size_t>(i)]);
}

void VertexHelper::AddUIVertexTriangleStream(const std::vector<UIVertex>& stream) {
  // Integer division drops the remainder: 8 vertices give 8 / 3 * 3 = 6.
  const size_t whole = stream.size() / 3 * 3;
  const int first = currentVertCount();
  for (size_t i = 0; i < whole; ++i) {
    mVertices.push_back(stream[i]);
    mIndices.push_back(first + static_cast<int>(i));
  }
}

}  // namespace skiff
