#pragma once
#include <vector>

#include "engine/ui/UIVertex.h"

namespace skiff {

// The mesh a graphic builds and mesh effects rewrite: vertices and
// triangles (three indices each). A quad is four vertices in the order
// top-left, top-right, bottom-right, bottom-left and the triangles
// (0, 1, 2) and (2, 3, 0), so read as a triangle stream each quad gives six
// vertices: top-left, top-right, bottom-right, bottom-right, bottom-left,
// top-left.
class VertexHelper {
 public:
  int currentVertCount() const { return static_cast<int>(mVertices.size()); }
  int currentIndexCount() const { return static_cast<int>(mIndices.size()); }
  void Clear();

  void AddVert(const UIVertex& v) { mVertices.push_back(v); }
  void AddVert(Vector3 position, Color32 color, Vector2 uv) { mVertices.push_back({position, color, uv}); }
  // Indices outside the vertices are refused, so a broken effect cannot
  // make the drawing read past the mesh.
  bool AddTriangle(int i0, int i1, int i2);
  // Four corners in quad order; adds the two triangles.
  void AddUIVertexQuad(const UIVertex (&quad)[4]);
  // Reads / replaces vertex i; out-of-range indices do nothing.
  void PopulateUIVertex(UIVertex& v, int i) const;
  void SetUIVertex(const UIVertex& v, int i);

  // The triangles as a stream, three vertices each, in index order.
  void GetUIVertexStream(std::vector<UIVertex>& stream) const;
  // Adds a stream (its size rounded down to whole triangles).
  void AddUIVertexTriangleStream(const std::vector<UIVertex>& stream);

  const std::vector<UIVertex>& vertices() const { return mVertices; }
  const std::vector<int>& indices() const { return mIndices; }

 private:
  std::vector<UIVertex> mVertices;
  std::vector<int> mIndices;
};

}  // namespace skiff
