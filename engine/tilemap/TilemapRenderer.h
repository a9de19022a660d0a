#pragma once
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/tilemap/BoundsInt.h"

namespace skiff {

class Texture;
class Tilemap;

// Draws the Tilemap of its object: each tile's sprite stretched over its
// cell, one quad a tile, only the cells the main camera sees. Tiles of one
// texture go in one draw; a map of several textures draws once per texture,
// in the order its tile kinds first name them.
class TilemapRenderer : public Renderer {
  SKIFF_OBJECT(TilemapRenderer)
 public:
  Color color{1, 1, 1, 1};

  bool BuildDraw(DrawItem& out) const override { return BuildDrawPart(out, 0); }
  int drawParts() const override;
  bool BuildDrawPart(DrawItem& out, int part) const override;
  // The map's cell bounds in world space.
  Rect bounds() const override;
  // The map's cells the main camera sees; all of them without a camera.
  BoundsInt VisibleCells() const;

 private:
  // Fills the texture of each draw part and the part of each tile kind.
  void SortKinds(const Tilemap& map) const;
  mutable std::vector<ObjectRef<Texture>> mPartTextures;
  mutable std::vector<int> mKindPart;  // -1: the kind draws nothing
};

}  // namespace skiff
