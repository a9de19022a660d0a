#pragma once

namespace skiff {
// Touches every type of the tile map module, so that the registry knows them.
void RegisterTilemapTypes();
}  // namespace skiff
