#pragma once
// The dependency manifest of a set of bundles: the asset
// "AssetBundleManifest" of the index bundle. See docs/bundles.md.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"

namespace skiff {

class AssetBundleManifest final : public Object {
  SKIFF_OBJECT(AssetBundleManifest)
 public:
  // {"bundles": [{"name": n, "dependencies": [names]}]}; null with `why`
  // set when malformed.
  static std::unique_ptr<AssetBundleManifest> FromJson(const nlohmann::json& j, std::string* why = nullptr);

  // Bundle names in stored order.
  std::vector<std::string> GetAllAssetBundles() const;
  // The bundles `bundle` names itself, in stored order; empty for an
  // unknown bundle.
  std::vector<std::string> GetDirectDependencies(const std::string& bundle) const;
  // Everything `bundle` needs, directly or not, in load order: depth-first
  // post-order over the direct dependencies in stored order, so every
  // bundle comes after the bundles it needs. Each appears once, `bundle`
  // itself never. A cycle is broken where it closes, and logged.
  std::vector<std::string> GetAllDependencies(const std::string& bundle) const;

 private:
  struct Entry {
    std::string name;
    std::vector<std::string> dependencies;
  };
  const Entry* Find(const std::string& bundle) const;
  std::vector<Entry> mBundles;
  std::unordered_map<std::string, size_t> mIndex;  // name -> place in mBundles
};

}  // namespace skiff
