/*
 * Turns the tiles in view into textured quads, one draw part per texture. drawParts sorts the
 * map's kinds into parts and returns their number; BuildDrawPart then walks the visible cells and
 * keeps those whose kind belongs to the requested part. Both share the mutable lists that
 * SortKinds fills. BuildDrawPart sorts again only when the number of kinds differs, so drawParts
 * has to run first after a change of textures.
 */
#include "engine/tilemap/TilemapRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/tilemap/Tilemap.h"

namespace skiff {

SKIFF_DEFINE_TYPE(TilemapRenderer, Renderer::StaticType()) {
  t.describe("Draws its object's Tilemap, a sprite stretched over each tile's cell.");
  t.field("color", &TilemapRenderer::color, "The tint of every tile.");
}

// Kinds with textures A, B, none, A give the parts {A, B} and the kind list {0, 1, -1, 0}.
void TilemapRenderer::SortKinds(const Tilemap& map) const {
  mPartTextures.clear();
  mKindPart.clear();
  for (const auto& kind : map.tileKinds()) {
    const Sprite* s = kind->sprite.get();
    const Texture* tex = s ? s->texture.get() : nullptr;
    if (!tex) {
      // The placeholder keeps mKindPart in step with tileKinds(), which BuildDrawPart indexes by
      // the same number.
      mKindPart.push_back(-1);
      continue;
    }
    auto it = std::find_if(mPartTextures.begin(), mPartTextures.end(),
                           [&](const ObjectRef<Texture>& t) { return t.get() == tex; });
    // Inserting may move the list's storage, so the iterator is taken anew from insert before the
    // part number is computed.
    if (it == mPartTextures.end()) it = mPartTextures.insert(mPartTextures.end(), ObjectRef<Texture>(tex));
    mKindPart.push_back(static_cast<int>(it - mPartTextures.begin()));
  }
}

int TilemapRenderer::drawParts() const {
  const Tilemap* map = GetComponent<Tilemap>();
  if (!map) return 0;
  SortKinds(*map);
  return static_cast<int>(mPartTextures.size());
}

Rect TilemapRenderer::bounds() const {
  const Tilemap* map = GetComponent<Tilemap>();
  const BoundsInt b = map ? map->cellBounds() : BoundsInt{};
  const Matrix4x4 m = transform()->localToWorldMatrix();
  const float x0 = static_cast<float>(b.x), y0 = static_cast<float>(b.y);
  const float x1 = x0 + static_cast<float>(b.width), y1 = y0 + static_cast<float>(b.height);
  // Under rotation any corner can be the outermost, so all four are transformed. Without a map
  // they all fall on the object's origin.
  const Vector3 corners[4] = {m.MultiplyPoint({x0, y0, 0}), m.MultiplyPoint({x0, y1, 0}), m.MultiplyPoint({x1, y1, 0}),
                              m.MultiplyPoint({x1, y0, 0})};
  return BoundsXY(corners, 4);
}

BoundsInt TilemapRenderer::VisibleCells() const {
  const Tilemap* map = GetComponent<Tilemap>();
  if (!map) return {};
  const BoundsInt all = map->cellBounds();
  const Camera* cam = Camera::main();
  if (!cam || all.area() == 0) return all;
  // Where the screen's corners meet the map's plane, in the map's cells.
  const Matrix4x4 toLocal = transform()->localToWorldMatrix().InverseAffine();
  const float planeZ = transform()->position().z;
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  double lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
  for (Vector2 corner : {Vector2{0, 0}, Vector2{w, 0}, Vector2{0, h}, Vector2{w, h}}) {
    const Ray ray = cam->ScreenPointToRay(corner);
    // A ray almost parallel to the plane gives no usable meeting point, so the whole map counts as
    // visible.
    if (std::fabs(ray.direction.z) < 1e-6f) return all;
    // Distance along the ray to the plane: from z = -10 with direction z = 1 to a plane at 0, t is
    // 10.
    const float t = (planeZ - ray.origin.z) / ray.direction.z;
    // In perspective, a plane behind the camera gives no view rectangle; the negated test also
    // catches NaN. Orthographic rays are parallel, so a negative t still lands on the right x and
    // y.
    if (!cam->orthographic && !(t > 0)) return all;
    const Vector3 p = toLocal.MultiplyPoint(ray.origin + ray.direction * t);
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return all;
    lo[0] = std::min<double>(lo[0], p.x), lo[1] = std::min<double>(lo[1], p.y);
    hi[0] = std::max<double>(hi[0], p.x), hi[1] = std::max<double>(hi[1], p.y);
  }
  // A tile touching the view's edge is drawn; doubles keep far cells exact.
  const double x0 = std::max<double>(all.x, std::floor(lo[0]));
  const double y0 = std::max<double>(all.y, std::floor(lo[1]));
  // The far edge is exclusive, hence the + 1: a view from 0.5 to 3.0 covers cells 0 to 3, with x0
  // = 0 and x1 = 4.
  const double x1 = std::min<double>(static_cast<double>(all.x) + all.width, std::floor(hi[0]) + 1);
  const double y1 = std::min<double>(static_cast<double>(all.y) + all.height, std::floor(hi[1]) + 1);
  if (x1 <= x0 || y1 <= y0) return {all.x, all.y, 0, 0};
  return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
}

bool TilemapRenderer::BuildDrawPart(DrawItem& out, int part) const {
  const Tilemap* map = GetComponent<Tilemap>();
  if (!map) return false;
  // The loop indexes mKindPart by kind, so a kind added since the last sort would read past its
  // end.
  if (mKindPart.size() != map->tileKinds().size()) SortKinds(*map);
  if (part < 0 || static_cast<size_t>(part) >= mPartTextures.size() || !mPartTextures[part].get()) return false;
  const BoundsInt view = VisibleCells();
  const Matrix4x4 m = transform()->localToWorldMatrix();
  // The transform is affine, so three points describe the whole grid. For an unrotated object at
  // (5, 0) with scale 2, ax is (2, 0), ay is (0, 2) and corner (3, 1) lands on (11, 2).
  const Vector3 origin = m.MultiplyPoint({0, 0, 0});
  const Vector3 ax = m.MultiplyPoint({1, 0, 0}) - origin;
  const Vector3 ay = m.MultiplyPoint({0, 1, 0}) - origin;
  const auto& kinds = map->tileKinds();
  float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  for (int y = view.y; y < view.y + view.height; ++y)
    for (int x = view.x; x < view.x + view.width; ++x) {
      const int k = map->KindAt(x, y);
      // Kinds marked -1 drop out here too, as `part` is at least 0.
      if (k == 0 || mKindPart[static_cast<size_t>(k - 1)] != part) continue;
      const Tile& tile = *kinds[static_cast<size_t>(k - 1)];
      const Sprite* s = tile.sprite.get();
      if (!s) continue;
      // Each corner from its own cell numbers, so neighbours share them
      // exactly and snap to the same pixels.
      auto corner = [&](int cx, int cy) {
        return (origin + ax * static_cast<float>(cx) + ay * static_cast<float>(cy)).xy();
      };
      const Vector2 corners[4] = {corner(x, y), corner(x, y + 1), corner(x + 1, y + 1), corner(x + 1, y)};
      for (const Vector2& c : corners) {
        minX = std::min(minX, c.x), minY = std::min(minY, c.y);
        maxX = std::max(maxX, c.x), maxY = std::max(maxY, c.y);
      }
      const Color c{color.r * tile.color.r, color.g * tile.color.g, color.b * tile.color.b, color.a * tile.color.a};
      out.AddQuad(corners, s->uv(), c);
    }
  // With no tile of this part in view the limits are still infinite, so this has to return before
  // the rectangle is built.
  if (out.quads.empty()) return false;
  out.space = DrawSpace::World;
  out.snapToPixels = true;
  out.rect = {minX, minY, maxX - minX, maxY - minY};
  out.color = color;
  out.alpha = color.a;
  out.texture = mPartTextures[part];
  return true;
}

}  // namespace skiff
