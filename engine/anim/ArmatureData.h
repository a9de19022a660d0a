#pragma once
// Parsed skeletal-animation content as the factory keeps it. The content
// itself is filled by the loader; until then these carry the raw document.
#include <string>

#include <nlohmann/json.hpp>

namespace skiff {

// Skeletons, bones and animations of one exported project.
struct SkeletonData {
  std::string name;
  nlohmann::json content;
  bool disposed = false;
  // Releases the content; holders see `disposed` and stop using it.
  void Dispose() {
    content = nullptr;
    disposed = true;
  }
};

// The texture atlas the skeleton's images are cut from.
struct TextureAtlasData {
  std::string name;
  std::string imagePath;
  nlohmann::json content;
  bool disposed = false;
  void Dispose() {
    content = nullptr;
    disposed = true;
  }
};

}  // namespace skiff
