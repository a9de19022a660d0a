/*
 * Keeps a dense grid of kind numbers over a rectangle of cells, beside a list of looks that those
 * numbers index from 1. Reads go through KindAt; SetTile grows the rectangle when needed, then
 * finds or adds the look. Numbers stay valid because SetTile only appends kinds, and setCells
 * replaces looks and numbers together. setCells fits its input to the bounds in force, so the
 * bounds have to be set first.
 */
#include "engine/tilemap/Tilemap.h"

#include <algorithm>

#include "engine/core/Console.h"
#include "engine/core/SceneObject.h"

namespace skiff {

SKIFF_DEFINE_TYPE(Tilemap, Component::StaticType()) {
  t.describe("A grid of unit cells holding tiles.");
  t.property("cellBounds", &Tilemap::cellBounds, &Tilemap::setCellBounds,
             "The cells the map holds: origin x, y and width, height.");
  t.property("tiles", &Tilemap::cells, &Tilemap::setCells, "The sprite of each tile kind and every cell's kind.");
}

bool FieldValue<TilemapCells>::Read(const nlohmann::json& j, TilemapCells& out, const ResolveContext& c) {
  if (!j.is_object() || !j.contains("sprites") || !j.contains("cells")) return false;
  const nlohmann::json& sprites = j["sprites"];
  const nlohmann::json& cells = j["cells"];
  if (!sprites.is_array() || !cells.is_array()) return false;
  if (static_cast<int64_t>(cells.size()) > MAX_TILEMAP_CELLS || sprites.size() > cells.size() + 1) return false;
  // Filled apart from `out`, so a bad cell halfway through leaves the caller's value untouched.
  TilemapCells tmp;
  tmp.sprites.resize(sprites.size());
  // A sprite that does not resolve leaves its tiles without a picture: they
  // still fill their cells (a block layer needs no pictures).
  for (size_t i = 0; i < sprites.size(); ++i)
    if (!FieldValue<ObjectRef<Sprite>>::Read(sprites[i], tmp.sprites[i], c)) tmp.sprites[i].reset();
  tmp.cells.reserve(cells.size());
  for (const nlohmann::json& v : cells) {
    if (!v.is_number_integer()) return false;
    const int64_t k = v.get<int64_t>();
    // Kinds count from 1, so the sprite count itself is a legal number: with 2 sprites, 0, 1 and 2
    // pass and 3 fails.
    if (k < 0 || k > static_cast<int64_t>(sprites.size())) return false;
    tmp.cells.push_back(static_cast<int32_t>(k));
  }
  out = std::move(tmp);
  return true;
}

std::string Tilemap::Label() const { return gameObject() ? gameObject()->name() : std::string(); }

void Tilemap::setCellBounds(BoundsInt b) {
  if (b.width < 0 || b.height < 0 || b.area() > MAX_TILEMAP_CELLS || int64_t{b.x} + b.width > INT32_MAX ||
      int64_t{b.y} + b.height > INT32_MAX) {
    Console::Warning("Tilemap " + Label() + ": bounds of " + std::to_string(b.width) + " x " +
                     std::to_string(b.height) + " cells refused");
    return;
  }
  if (b == mBounds) return;
  // KindAt reads the old bounds and cells, so both members may change only after the loop. Moving
  // bounds (0, 0, 2, 1) holding {1, 2} to (1, 0, 2, 1) gives {2, 0}.
  std::vector<int32_t> next(static_cast<size_t>(b.area()), 0);
  for (int j = 0; j < b.height; ++j)
    for (int i = 0; i < b.width; ++i)
      next[static_cast<size_t>(i) + static_cast<size_t>(j) * static_cast<size_t>(b.width)] = KindAt(b.x + i, b.y + j);
  mBounds = b;
  mCells = std::move(next);
}

int Tilemap::KindAt(int x, int y) const {
  if (!mBounds.Contains(x, y)) return 0;
  // Row-major index from the origin cell: with bounds (-2, -1, 4, 3), cell (1, 0) is 3 + 1 * 4 =
  // 7.
  const size_t i = static_cast<size_t>(static_cast<int64_t>(x) - mBounds.x) +
                   static_cast<size_t>(static_cast<int64_t>(y) - mBounds.y) * static_cast<size_t>(mBounds.width);
  return i < mCells.size() ? mCells[i] : 0;
}

Tile* Tilemap::GetTile(int x, int y) const {
  const int k = KindAt(x, y);
  // The map keeps ownership. The pointer outlives later SetTile calls, which only append kinds,
  // but not a setCells call, which clears them.
  return k > 0 ? mKinds[static_cast<size_t>(k - 1)].get() : nullptr;
}

int Tilemap::KindOf(const Tile& tile) {
  // Names are not compared, so a tile of a known look joins the existing kind and that kind keeps
  // its first name.
  for (size_t i = 0; i < mKinds.size(); ++i)
    if (mKinds[i]->SameAs(tile)) return static_cast<int>(i) + 1;
  auto kind = std::make_unique<Tile>();
  kind->sprite = tile.sprite;
  kind->color = tile.color;
  kind->setName(tile.name());
  mKinds.push_back(std::move(kind));
  return static_cast<int>(mKinds.size());
}

void Tilemap::SetTile(int x, int y, const Tile* tile) {
  if (!mBounds.Contains(x, y)) {
    if (!tile) return;
    BoundsInt grown{x, y, 1, 1};
    if (mBounds.area() > 0) {
      const int64_t x0 = std::min<int64_t>(mBounds.x, x), y0 = std::min<int64_t>(mBounds.y, y);
      const int64_t x1 = std::max<int64_t>(int64_t{mBounds.x} + mBounds.width, int64_t{x} + 1);
      const int64_t y1 = std::max<int64_t>(int64_t{mBounds.y} + mBounds.height, int64_t{y} + 1);
      if ((x1 - x0) * (y1 - y0) > MAX_TILEMAP_CELLS || x1 > INT32_MAX || y1 > INT32_MAX) {
        Console::Warning("Tilemap " + Label() + ": cell (" + std::to_string(x) + ", " + std::to_string(y) +
                         ") is too far out to hold a tile");
        return;
      }
      // The smallest rectangle around the old bounds and the new cell: (0, 0, 2, 2) with cell (-1,
      // 3) becomes (-1, 0, 3, 4).
      grown = {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
    } else if (x == INT32_MAX || y == INT32_MAX) {
      return;
    }
    setCellBounds(grown);
  }
  const int k = tile ? KindOf(*tile) : 0;
  // Growing moves the origin and the row width, so the index has to come from the bounds as they
  // are now.
  const size_t i = static_cast<size_t>(static_cast<int64_t>(x) - mBounds.x) +
                   static_cast<size_t>(static_cast<int64_t>(y) - mBounds.y) * static_cast<size_t>(mBounds.width);
  mCells[i] = k;
}

std::vector<Tile*> Tilemap::GetTilesBlock(const BoundsInt& area) const {
  std::vector<Tile*> out;
  if (area.width <= 0 || area.height <= 0 || area.area() > MAX_TILEMAP_CELLS) return out;
  out.reserve(static_cast<size_t>(area.area()));
  for (int64_t j = 0; j < area.height; ++j)
    for (int64_t i = 0; i < area.width; ++i) {
      const int64_t x = area.x + i, y = area.y + j;
      // Cells past the 32-bit range still add a null, which keeps element i + j * width in its
      // place.
      out.push_back(x > INT32_MAX || y > INT32_MAX ? nullptr : GetTile(static_cast<int>(x), static_cast<int>(y)));
    }
  return out;
}

TilemapCells Tilemap::cells() const {
  TilemapCells out;
  for (const auto& k : mKinds) out.sprites.push_back(k->sprite);
  out.cells = mCells;
  return out;
}

void Tilemap::setCells(const TilemapCells& c) {
  // Every number is checked before anything changes, so a refused call leaves the map as it was.
  for (int32_t k : c.cells)
    if (k < 0 || static_cast<size_t>(k) > c.sprites.size()) {
      Console::Warning("Tilemap " + Label() + ": a cell names tile kind " + std::to_string(k) + " of " +
                       std::to_string(c.sprites.size()));
      return;
    }
  // Equal sprites are not merged here: that would shift the positions the cell numbers refer to.
  mKinds.clear();
  for (const ObjectRef<Sprite>& s : c.sprites) {
    auto kind = std::make_unique<Tile>();
    kind->sprite = s;
    mKinds.push_back(std::move(kind));
  }
  // Copied flat, in row order: with 4 cells in the bounds, 6 given lose the last 2, and 3 given
  // leave the fourth empty.
  mCells.assign(static_cast<size_t>(mBounds.area()), 0);
  std::copy_n(c.cells.begin(), std::min(c.cells.size(), mCells.size()), mCells.begin());
}

}  // namespace skiff
