#pragma once
// A grid of unit cells in its object's local space: cell (x, y) covers
// x <= X < x + 1, y <= Y < y + 1. The map holds tiles inside its cell
// bounds; it owns one Tile per kind it holds (sprite and colour), and every
// cell of that kind hands out that same Tile.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/tilemap/BoundsInt.h"
#include "engine/tilemap/Tile.h"

namespace skiff {

// What templates store of a tile map's cells: the sprite of each tile kind,
// and for every cell of the bounds, x first then y, 0 for none or 1 + its
// kind's index.
struct TilemapCells {
  std::vector<ObjectRef<Sprite>> sprites;
  std::vector<int32_t> cells;
};

class Tilemap : public Component {
  SKIFF_OBJECT(Tilemap)
 public:
  const BoundsInt& cellBounds() const { return mBounds; }
  // Tiles inside both the old and the new bounds stay; the rest go.
  // Bounds past MAX_TILEMAP_CELLS, or whose far corner leaves 32 bits, are
  // refused with a warning.
  void setCellBounds(BoundsInt bounds);

  // The tile at a cell, or null (empty or outside the bounds).
  Tile* GetTile(int x, int y) const;
  bool HasTile(int x, int y) const { return KindAt(x, y) != 0; }
  // A copy of `tile`'s look goes in the cell (null empties it). A cell
  // outside the bounds grows them, up to MAX_TILEMAP_CELLS.
  void SetTile(int x, int y, const Tile* tile);
  // The tiles of `area`, x first then y (element i + j * width), null
  // where a cell is empty or outside the bounds.
  std::vector<Tile*> GetTilesBlock(const BoundsInt& area) const;

  // 0 for an empty cell, else 1 + the index of its kind in tileKinds().
  int KindAt(int x, int y) const;
  const std::vector<std::unique_ptr<Tile>>& tileKinds() const { return mKinds; }

  TilemapCells cells() const;
  // Fits the cells to the bounds set before (missing ones empty); kinds
  // beyond the sprites given are refused as a whole.
  void setCells(const TilemapCells& cells);

 private:
  std::string Label() const;
  int KindOf(const Tile& tile);
  BoundsInt mBounds;
  std::vector<int32_t> mCells;  // mBounds.area() entries, x first
  std::vector<std::unique_ptr<Tile>> mKinds;
};

template <>
struct FieldValue<TilemapCells> {
  static nlohmann::json Write(const TilemapCells& v, const SerializeContext& c) {
    return {{"sprites", FieldValue<std::vector<ObjectRef<Sprite>>>::Write(v.sprites, c)}, {"cells", v.cells}};
  }
  static bool Read(const nlohmann::json& j, TilemapCells& out, const ResolveContext& c);
};

}  // namespace skiff
