/*
 * Requests the static type of each tile map class, so one call registers them together.
 */
#include "engine/tilemap/TilemapTypes.h"

#include "engine/tilemap/Tile.h"
#include "engine/tilemap/Tilemap.h"
#include "engine/tilemap/TilemapRenderer.h"

namespace skiff {
void RegisterTilemapTypes() {
  Tile::StaticType();
  Tilemap::StaticType();
  TilemapRenderer::StaticType();
}
}  // namespace skiff
