/*
 * Registers the material type and looks up its named floats and textures.
 */
#include "engine/assets/Material.h"

namespace skiff {

SKIFF_DEFINE_TYPE(Material, Object::StaticType()) {
  t.describe("A shader by name with its named float parameters and textures.");
  t.field("shader", &Material::shader, "The shader's name.");
  t.method("HasFloat", &Material::HasFloat, "Whether the material has a float of that name.").params("key");
  // A member pointer carries no default arguments, so the one-argument form needs its own lambda;
  // the overload below takes the fallback explicitly.
  t.method(
       "GetFloat", +[](Material& m, const std::string& key) { return m.GetFloat(key); },
       "The named float, or the fallback (0) when there is none.")
      .params("key");
  t.method("GetFloat", &Material::GetFloat).params("key", "fallback");
  t.method("SetFloat", &Material::SetFloat, "Sets a named float.").params("key", "value");
  t.method("GetTexture", &Material::GetTexture, "The named texture, or nil.").params("key");
  t.method("SetTexture", &Material::SetTexture, "Sets a named texture.").params("key", "texture");
}

// Uses find rather than operator[], so reading a missing key adds no entry and HasFloat stays
// false for it.
float Material::GetFloat(const std::string& key, float fallback) const {
  auto it = mFloats.find(key);
  return it == mFloats.end() ? fallback : it->second;
}

Texture* Material::GetTexture(const std::string& key) const {
  auto it = mTextures.find(key);
  // A stored key can still give null, when its texture was set to null or has been destroyed.
  return it == mTextures.end() ? nullptr : it->second.get();
}

}  // namespace skiff
