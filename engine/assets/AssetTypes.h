#pragma once
namespace skiff {
// Registers the asset object types (Texture, Sprite, TextAsset, Material,
// AudioClip, Font, Prefab, AssetBundle, AssetBundleManifest) and makes
// template asset references resolve among the loaded bundles.
void RegisterAssetTypes();
}  // namespace skiff
