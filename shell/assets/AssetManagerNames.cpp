// Path → bundle name through the packing rules of assetconfig.ab.
#include "engine/assets/TextAsset.h"
#include "engine/core/Text.h"
#include "shell/assets/AssetManager.h"
#include "shell/assets/PackingRules.h"
#include "shell/util/Util.h"

namespace skiff::shell {

std::string AssetManager::GetAssetBundleName(const std::string& path) {
  const std::string lower = text::ToLower(path);
  if (auto it = mAssetIndex.find(lower); it != mAssetIndex.end()) return it->second;
  std::string name = PackingRules::BundleName(mAssetConfig, path);
  if (name.empty()) {
    Util::Log("Failed to get AssetBundle name: " + path);
    return {};
  }
  mAssetIndex[lower] = name;
  return name;
}

bool AssetManager::ReadAssetConfig(std::string* why) {
  std::unique_ptr<AssetBundle> bundle;
  auto* asset = dynamic_cast<TextAsset*>(
      OpenIndexAsset("assetconfig.ab", "AssetConfig", TextAsset::StaticType(), "text asset AssetConfig", bundle, why));
  if (!asset) return false;
  const std::string text = asset->text();
  bundle.reset();  // the rules are copied out; the text asset goes with its bundle
  return PackingRules::Parse(text, "assetconfig.ab", mAssetConfig, why);
}

}  // namespace skiff::shell
