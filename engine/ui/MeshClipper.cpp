/*
 * Cuts a triangle list to an axis-aligned rect, replacing both input vectors with the result. Each
 * triangle passes through the four edges in turn, each trimming the polygon the previous one left,
 * and what remains is split back into triangles. Output triangles from different inputs share no
 * vertices, even where the inputs did.
 */
#include "engine/ui/MeshClipper.h"

namespace skiff {
namespace {

DrawVertex Lerp(const DrawVertex& a, const DrawVertex& b, float t) {
  auto mix = [t](float x, float y) { return x + (y - x) * t; };
  return {{mix(a.position.x, b.position.x), mix(a.position.y, b.position.y)},
          {mix(a.color.r, b.color.r), mix(a.color.g, b.color.g), mix(a.color.b, b.color.b), mix(a.color.a, b.color.a)},
          {mix(a.uv.x, b.uv.x), mix(a.uv.y, b.uv.y)}};
}

// One edge of the rect: keeps points with sign * coordinate(axis) >= sign * limit.
struct Edge {
  int axis;  // 0: x, 1: y
  float limit;
  float sign;
  // Zero or more means inside. For a right edge at 100 with sign -1, x = 130 gives -30.
  float Distance(const DrawVertex& v) const { return sign * ((axis == 0 ? v.position.x : v.position.y) - limit); }
};

void ClipPolygon(std::vector<DrawVertex>& poly, const Edge& e, std::vector<DrawVertex>& scratch) {
  scratch.clear();
  for (size_t i = 0; i < poly.size(); ++i) {
    const DrawVertex& a = poly[i];
    const DrawVertex& b = poly[(i + 1) % poly.size()];
    const float da = e.Distance(a), db = e.Distance(b);
    if (da >= 0) scratch.push_back(a);
    // The ends lie on different sides, so da - db can't be zero. With da = 30 and db = -10, the
    // cut is at t = 0.75.
    if ((da >= 0) != (db >= 0)) scratch.push_back(Lerp(a, b, da / (da - db)));
  }
  poly.swap(scratch);
}

}  // namespace

void MeshClipper::Clip(std::vector<DrawVertex>& vertices, std::vector<int>& indices, Rect clip) {
  const Edge edges[4] = {{0, clip.x, 1}, {0, clip.x + clip.width, -1}, {1, clip.y, 1}, {1, clip.y + clip.height, -1}};
  std::vector<DrawVertex> outV;
  std::vector<int> outI;
  std::vector<DrawVertex> poly, scratch;
  const size_t n = vertices.size();
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    int tri[3] = {indices[t], indices[t + 1], indices[t + 2]};
    bool valid = true;
    for (int i : tri) valid &= i >= 0 && static_cast<size_t>(i) < n;
    // A triangle with an index out of range is dropped whole, before its vertices are read.
    if (!valid) continue;
    bool inside = true;
    for (const Edge& e : edges)
      for (int i : tri) inside &= e.Distance(vertices[static_cast<size_t>(i)]) >= 0;
    poly.assign({vertices[static_cast<size_t>(tri[0])], vertices[static_cast<size_t>(tri[1])],
                 vertices[static_cast<size_t>(tri[2])]});
    if (!inside)
      for (const Edge& e : edges) {
        ClipPolygon(poly, e, scratch);
        // Fewer than three corners enclose no area, so the remaining edges are skipped and the
        // triangle is dropped below.
        if (poly.size() < 3) break;
      }
    if (poly.size() < 3) continue;
    const int first = static_cast<int>(outV.size());
    outV.insert(outV.end(), poly.begin(), poly.end());
    // A clipped triangle stays convex, so a fan from its first corner covers it: five corners give
    // three triangles.
    for (int k = 1; k + 1 < static_cast<int>(poly.size()); ++k)
      outI.insert(outI.end(), {first, first + k, first + k + 1});
  }
  vertices.swap(outV);
  indices.swap(outI);
}

}  // namespace skiff
