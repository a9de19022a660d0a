/*
 * Hooks the asset types into the engine: touches each type's StaticType, then installs the
 * resolver for template asset references and the hook that instantiates prefabs.
 */
#include "engine/assets/AssetTypes.h"

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/Font.h"
#include "engine/assets/Material.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/FieldValue.h"
#include "engine/core/Template.h"

namespace skiff {
void RegisterAssetTypes() {
  Texture::StaticType();
  Sprite::StaticType();
  TextAsset::StaticType();
  Material::StaticType();
  AudioClip::StaticType();
  Font::StaticType();
  Prefab::StaticType();
  AssetBundle::StaticType();
  AssetBundleManifest::StaticType();
  ResolveContext::AssetResolver() = &AssetBundle::ResolveReference;
  // nullopt means the object is no prefab and was not handled here; a prefab's result is returned
  // as a set optional, even if the pointer in it is null.
  InstantiateHook() = [](Object& original, Transform* parent) -> std::optional<SceneObject*> {
    if (auto* prefab = dynamic_cast<Prefab*>(&original)) return prefab->Instantiate(parent);
    return std::nullopt;
  };
}
}  // namespace skiff
