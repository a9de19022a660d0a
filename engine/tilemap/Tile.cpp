/*
 * Describes Tile to the type system, exposing its sprite and its tint as named fields.
 */
#include "engine/tilemap/Tile.h"

namespace skiff {

SKIFF_DEFINE_TYPE(Tile, Object::StaticType()) {
  t.describe("What a cell of a tile map holds: a sprite drawn over the whole cell.");
  t.field("sprite", &Tile::sprite, "The picture, stretched over the cell.");
  t.field("color", &Tile::color, "The tint.");
}

}  // namespace skiff
