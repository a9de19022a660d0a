#pragma once
#include <map>
#include <string>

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

 private:
  std::map<std::string, float> mFloats;
};

}  // namespace skiff
