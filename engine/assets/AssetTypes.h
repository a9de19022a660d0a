#pragma once
namespace skiff {
// Registers the asset object types (Texture, Sprite).
void RegisterAssetTypes();
}  // namespace skiff
