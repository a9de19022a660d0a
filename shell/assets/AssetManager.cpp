#include "shell/assets/AssetManager.h"

#include <filesystem>

#include "shell/core/AppConst.h"
#include "shell/core/AppFacade.h"
#include "shell/screen/LangManager.h"
#include "shell/util/Util.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(AssetManager, Manager::StaticType()) {}

AssetManager::~AssetManager() { ReleaseAll(false); }

void AssetManager::OnDestroy() {
  mManifest.reset();
  ReleaseAll(false);
}

void AssetManager::Initialize() {
  isInit = false;
  for (auto& [name, data] : mAssetCache) mForgotten.push_back(std::move(data.assetbundle));
  mAssetCache.clear();
  mAssetIndex.clear();
  mAssetConfig.clear();
  mManifest.reset();
  std::string why;
  if (!ReadManifest(&why) || !ReadAssetConfig(&why)) {
    Util::LogError("AssetManager Initialize failed: " + why);
    return;
  }
  Manager::Initialize();
}

Object* AssetManager::OpenIndexAsset(const std::string& abname, const std::string& name, const TypeInfo* type,
                                     const std::string& what, std::unique_ptr<AssetBundle>& bundle,
                                     std::string* why) const {
  const std::string file = GetAssetBundlePath(abname);
  bundle = AssetBundle::LoadFromFile(file, why);  // the error names the file and the cause
  if (!bundle) return nullptr;
  Object* asset = bundle->LoadAsset(name, type);
  if (!asset) *why = file + " has no " + what;
  return asset;
}

bool AssetManager::ReadManifest(std::string* why) {
  std::unique_ptr<AssetBundle> bundle;
  auto* loaded = dynamic_cast<AssetBundleManifest*>(OpenIndexAsset(
      "index.ab", "AssetBundleManifest", AssetBundleManifest::StaticType(), "AssetBundleManifest", bundle, why));
  if (!loaded) return false;
  // A private copy, so clearing the engine's keep list cannot take it away.
  nlohmann::json copy = {{"bundles", nlohmann::json::array()}};
  for (const std::string& b : loaded->GetAllAssetBundles())
    copy["bundles"].push_back({{"name", b}, {"dependencies", loaded->GetDirectDependencies(b)}});
  mManifest = AssetBundleManifest::FromJson(copy, why);
  return mManifest != nullptr;
}

std::string AssetManager::GetAssetBundlePath(const std::string& abname) const {
  std::string file = abname;
  if (abname == AppConst::FontName && AppConst::IsMultiLanguage) {
    LangManager* lang = facade ? facade->GetManager<LangManager>() : nullptr;
    if (!lang && gameObject()) lang = gameObject()->GetComponent<LangManager>();
    const std::string group = lang ? lang->Font() : LangManager::DefaultFont();
    const std::filesystem::path p(abname);
    file = p.stem().string() + "_" + group + p.extension().string();
  }
  return (HasAssetFlag(file) ? AppConst::CachePath() : AppConst::AssetsPath()) + file;
}

std::vector<std::string> AssetManager::Dependencies(const std::string& abname) const {
  return mManifest ? mManifest->GetAllDependencies(abname) : std::vector<std::string>{};
}

int32_t AssetManager::ReferenceOf(const std::string& abname) const {
  auto it = mAssetCache.find(abname);
  return it == mAssetCache.end() ? 0 : it->second.reference;
}

AssetBundle* AssetManager::OpenRaw(const std::string& abname) {
  const std::string file = GetAssetBundlePath(abname);
  std::string error;
  std::unique_ptr<AssetBundle> bundle = AssetBundle::LoadFromFile(file, &error);
  if (!bundle) {
    Util::Log("Load AssetBundle failed: " + file);
    return nullptr;
  }
  Util::Log("Load AssetBundle: " + file);
  AssetData& data = mAssetCache[abname];
  data.assetbundle = std::move(bundle);
  data.reference = 1;
  return data.assetbundle.get();
}

void AssetManager::CloseRaw(const std::string& abname) {
  auto it = mAssetCache.find(abname);
  if (it == mAssetCache.end()) return;
  Util::Log("Unload AssetBundle: " + abname);
  if (it->second.assetbundle) it->second.assetbundle->Unload(false);
  mAssetCache.erase(it);
}

void AssetManager::ReleaseOne(const std::string& abname) {
  auto it = mAssetCache.find(abname);
  if (it == mAssetCache.end()) return;
  if (--it->second.reference <= 0) CloseRaw(abname);
}

AssetBundle* AssetManager::LoadAssetBundle(const std::string& abname) {
  if (auto it = mAssetCache.find(abname); it != mAssetCache.end()) {
    ++it->second.reference;
    return it->second.assetbundle.get();
  }
  const std::vector<std::string> deps = Dependencies(abname);
  for (const std::string& dep : deps) {
    if (auto it = mAssetCache.find(dep); it != mAssetCache.end())
      ++it->second.reference;
    else
      OpenRaw(dep);
  }
  AssetBundle* bundle = OpenRaw(abname);
  if (!bundle) {
    // Nothing will unload a bundle that never opened, so its dependencies
    // get their references back now.
    for (const std::string& dep : deps) ReleaseOne(dep);
  }
  return bundle;
}

void AssetManager::UnloadAssetBundle(const std::string& abname) {
  auto it = mAssetCache.find(abname);
  if (it == mAssetCache.end()) return;
  if (--it->second.reference > 0) return;
  for (const std::string& dep : Dependencies(abname)) ReleaseOne(dep);
  CloseRaw(abname);
}

AssetBundle* AssetManager::GetAssetBundle(const std::string& abname) {
  if (auto it = mAssetCache.find(abname); it != mAssetCache.end()) return it->second.assetbundle.get();
  return LoadAssetBundle(abname);
}

void AssetManager::UnloadAllAssetBundle(bool dispose) {
  for (auto& [name, data] : mAssetCache)
    if (data.assetbundle) data.assetbundle->Unload(dispose);
  mAssetCache.clear();
}

void AssetManager::ReleaseAll(bool dispose) {
  UnloadAllAssetBundle(dispose);
  for (auto& bundle : mForgotten)
    if (bundle) bundle->Unload(dispose);
  mForgotten.clear();
}

}  // namespace skiff::shell
