#include "engine/assets/AssetTypes.h"

#include "engine/assets/Sprite.h"

namespace skiff {
void RegisterAssetTypes() {
  Texture::StaticType();
  Sprite::StaticType();
}
}  // namespace skiff
