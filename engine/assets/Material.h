#pragma once
#include <map>
#include <string>

#include "engine/assets/Texture.h"
#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"

namespace skiff {

// A shader by name with its named float parameters.
class Material final : public Object {
  SKIFF_OBJECT(Material)
 public:
  std::string shader;

  bool HasFloat(const std::string& key) const { return mFloats.count(key) > 0; }
  // `fallback` when the material has no such float.
  float GetFloat(const std::string& key, float fallback = 0) const;
  void SetFloat(const std::string& key, float value) { mFloats[key] = value; }
  const std::map<std::string, float>& floats() const { return mFloats; }

  // Named textures ("_MainTex"); null when unset or gone.
  Texture* GetTexture(const std::string& key) const;
  void SetTexture(const std::string& key, Texture* texture) { mTextures[key] = ObjectRef<Texture>(texture); }
  const std::map<std::string, ObjectRef<Texture>>& textures() const { return mTextures; }

 private:
  std::map<std::string, float> mFloats;
  std::map<std::string, ObjectRef<Texture>> mTextures;
};

}  // namespace skiff
