#pragma once
#include "engine/assets/Sprite.h"
#include "engine/core/Math.h"

namespace skiff {

// What a cell of a tile map holds: a picture drawn over the whole cell.
class Tile final : public Object {
  SKIFF_OBJECT(Tile)
 public:
  ObjectRef<Sprite> sprite;
  Color color{1, 1, 1, 1};

  bool SameAs(const Tile& other) const { return sprite == other.sprite && color == other.color; }
};

}  // namespace skiff
