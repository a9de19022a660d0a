#include "engine/assets/Material.h"

namespace skiff {

SKIFF_DEFINE_TYPE(Material, nullptr) { t.field("shader", &Material::shader); }

float Material::GetFloat(const std::string& key, float fallback) const {
  auto it = mFloats.find(key);
  return it == mFloats.end() ? fallback : it->second;
}

Texture* Material::GetTexture(const std::string& key) const {
  auto it = mTextures.find(key);
  return it == mTextures.end() ? nullptr : it->second.get();
}

}  // namespace skiff
