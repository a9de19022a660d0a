#pragma once
// The store of skeleton and atlas data that armatures are built from, keyed
// by the name the content was registered under. It belongs to the running
// engine and ends with it; with no engine nothing is kept.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/ArmatureData.h"

namespace skiff {

class ArmatureFactory {
 public:
  // An empty `name` takes the data's own name. A second add under the same
  // name replaces the first (without disposing it).
  static void AddSkeletonData(std::shared_ptr<SkeletonData> data, const std::string& name = {});
  // Several atlases may serve one name.
  static void AddTextureAtlasData(std::shared_ptr<TextureAtlasData> data, const std::string& name = {});

  static std::shared_ptr<SkeletonData> GetSkeletonData(const std::string& name);
  static std::vector<std::shared_ptr<TextureAtlasData>> GetTextureAtlasData(const std::string& name);
  static bool HasSkeletonData(const std::string& name);
  static bool HasTextureAtlasData(const std::string& name);

  // Forgets the data under `name`; with `dispose` it is also released.
  static void RemoveSkeletonData(const std::string& name, bool dispose = true);
  static void RemoveTextureAtlasData(const std::string& name, bool dispose = true);
  // Forgets everything.
  static void Clear(bool dispose = true);
};

}  // namespace skiff
