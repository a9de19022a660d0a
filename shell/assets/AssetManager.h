#pragma once
#include <set>
#include <string>

#include "shell/core/Manager.h"

namespace skiff::shell {

// The asset bundle manager. Bundle loading is not built yet; the update
// already tells it which bundles must come from the cache folder.
class AssetManager : public Manager {
  SKIFF_OBJECT(AssetManager)
 public:
  // From now on the bundle `name` is read from the cache folder instead of
  // the shipped folder. Idempotent; flags last for the process.
  void AddAssetFlag(const std::string& name) { mAssetFlags.insert(name); }
  bool HasAssetFlag(const std::string& name) const { return mAssetFlags.count(name) > 0; }
  const std::set<std::string>& assetFlags() const { return mAssetFlags; }

 private:
  std::set<std::string> mAssetFlags;
};

}  // namespace skiff::shell
