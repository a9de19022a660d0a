/*
 * Turns bundle names into files, keeps the open bundles in mAssetCache with a reference count
 * each, and binds the manager for scripts. Initialize has to come first, since without a manifest
 * a bundle opens without its dependencies. LoadAssetBundle takes a reference, and where it opens
 * the bundle it takes one on each dependency too; UnloadAssetBundle gives these back when the
 * bundle's own count reaches zero. GetAssetBundle counts only when it has to open the bundle.
 */
#include "shell/assets/AssetManager.h"

#include <filesystem>

#include "engine/assets/AudioClip.h"
#include "engine/assets/Material.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture.h"

#include "shell/core/AppConst.h"
#include "shell/core/AppFacade.h"
#include "shell/screen/LangManager.h"
#include "shell/util/Util.h"

// Where the C++ surface answers "none" with an empty name or list, scripts
// get nil.
namespace skiff {
namespace {
// A type of its own, so that the nil rule applies to results wrapped in it and the conversion of
// plain std::string stays as it is.
struct NameOrNil {
  std::string name;
};
// The same for lists: an empty vector here means that nothing loaded.
struct AssetsOrNil {
  std::vector<Object*> assets;
};
}  // namespace
template <>
struct ScriptArg<NameOrNil> : ScriptArgSupported {
  static void Push(ScriptStack& s, const NameOrNil& v) {
    if (v.name.empty())
      s.PushNil();
    else
      s.PushString(v.name);
  }
  static std::string Name() { return "string?"; }
};
template <>
struct ScriptArg<AssetsOrNil> : ScriptArgSupported {
  static void Push(ScriptStack& s, const AssetsOrNil& v) {
    if (v.assets.empty()) return s.PushNil();
    s.PushArray(v.assets.size(), [&](size_t k) { s.PushObject(v.assets[k]); });
  }
  static std::string Name() { return "Object[]?"; }
};
}  // namespace skiff

namespace skiff::shell {

SKIFF_DEFINE_TYPE(AssetManager, Manager::StaticType()) {
  t.describe("Maps asset paths to bundles, opens bundles with their dependencies and loads assets from them.");
  t.method("AddAssetFlag", &AssetManager::AddAssetFlag,
           "From now on the bundle is read from the cache folder instead of the shipped one.")
      .params("name");
  t.method("HasAssetFlag", &AssetManager::HasAssetFlag, "Whether the bundle is read from the cache folder.")
      .params("name");
  // The unary plus turns the lambda into a plain function pointer. Copying from a std::set is what
  // makes the list sorted.
  t.readOnly(
      "assetFlags",
      +[](const AssetManager& m) { return std::vector<std::string>(m.assetFlags().begin(), m.assetFlags().end()); },
      "The bundles read from the cache folder, sorted.");
  t.method(
       "GetAssetBundleName",
       +[](AssetManager& m, const std::string& path) { return NameOrNil{m.GetAssetBundleName(path)}; },
       "The bundle holding an asset path; nil when none.")
      .params("path");
  t.method("GetAssetBundlePath", &AssetManager::GetAssetBundlePath, "The file a bundle is read from.").params("abname");
  t.method("LoadAssetBundle", &AssetManager::LoadAssetBundle,
           "Opens a bundle with its dependencies, or takes one more reference to it.")
      .params("abname");
  t.method("UnloadAssetBundle", &AssetManager::UnloadAssetBundle,
           "Gives back one reference; at zero the bundle closes and releases its dependencies.")
      .params("abname");
  t.method("GetAssetBundle", &AssetManager::GetAssetBundle, "The open bundle without counting; opens it when closed.")
      .params("abname");
  t.method("UnloadAllAssetBundle", &AssetManager::UnloadAllAssetBundle,
           "Closes every open bundle; with true the assets loaded from them are destroyed too.")
      .params("dispose");
  t.method("ReferenceOf", &AssetManager::ReferenceOf, "The reference count of an open bundle; 0 when closed.")
      .params("abname");
  t.method("IsOpen", &AssetManager::IsOpen, "Whether the bundle is open.").params("abname");
  // Three entries share this script name and differ in their arguments: (path), (path, type) and
  // (abname, name, type). The lambda picks the C++ call, since LoadAsset is overloaded in the
  // class and its bare address would not name one function.
  t.method(
       "LoadAsset", +[](AssetManager& m, const std::string& path) { return m.LoadAsset(path); },
       "The asset at a path (\".prefab\" paths as prefabs), of a type (class table) when given; or the asset "
       "of that name in a bundle. Nil when missing.")
      .params("path");
  t.method(
       "LoadAsset",
       +[](AssetManager& m, const std::string& path, const TypeInfo* type) { return m.LoadAssetOfType(path, type); })
      .params("path", "type");
  t.method(
       "LoadAsset", +[](AssetManager& m, const std::string& abname, const std::string& name,
                        const TypeInfo* type) { return m.LoadAssetFromBundle(abname, name, type); })
      .params("abname", "name", "type");
  t.method("LoadSprite", &AssetManager::LoadSprite, "The sprite at a path, or nil.").params("path");
  t.method("LoadTexture", &AssetManager::LoadTexture, "The texture at a path, or nil.").params("path");
  t.method("LoadText", &AssetManager::LoadText, "The text asset at a path, or nil.").params("path");
  t.method("LoadMaterial", &AssetManager::LoadMaterial, "The material at a path, or nil.").params("path");
  t.method("LoadAudioClip", &AssetManager::LoadAudioClip, "The audio clip at a path, or nil.").params("path");
  t.method(
       "LoadAll", +[](AssetManager& m, const std::string& path) { return AssetsOrNil{m.LoadAll(path)}; },
       "The asset at a path and its sub-assets in stored order; nil when nothing loads.")
      .params("path");
  t.method("LoadSprites", &AssetManager::LoadSprites, "The sprites among the asset at a path and its sub-assets.")
      .params("path");
  t.method("LoadUncachedAsset", &AssetManager::LoadUncachedAsset,
           "Loads through a temporary reference: a bundle not open before is closed again.")
      .params("path");
  t.method("LoadAssetOfType", &AssetManager::LoadAssetOfType, "The asset at a path as a type (class table).")
      .params("path", "type");
  t.method("LoadAssetFromBundle", &AssetManager::LoadAssetFromBundle,
           "The asset of that name in a bundle, as a type (class table).")
      .params("abname", "name", "type");
  t.method("UnloadAsset", &AssetManager::UnloadAsset, "Frees the memory of one asset (never of a scene object).")
      .params("asset");
  t.method("UnloadUnusedAssets", &AssetManager::UnloadUnusedAssets, "Frees every loaded asset nothing uses any more.");
  // The cast drops const for the script binding only; C++ callers of manifest() still get a const
  // pointer.
  t.readOnly(
      "manifest", +[](const AssetManager& m) { return const_cast<AssetBundleManifest*>(m.manifest()); },
      "The dependency manifest read by Initialize, or nil.");
}

// Covers a manager that goes without OnDestroy. After OnDestroy this second pass finds both
// containers empty and does nothing. False leaves the assets loaded from the bundles alive.
AssetManager::~AssetManager() { ReleaseAll(false); }

void AssetManager::OnDestroy() {
  mManifest.reset();
  ReleaseAll(false);
}

void AssetManager::Initialize() {
  // Cleared first, so a failed re-run does not keep the true of an earlier run; the base
  // Initialize is reached only when both reads succeed.
  isInit = false;
  // The bundles are moved out before the cache is cleared, because clearing it would destroy the
  // objects its entries own. Their counts are lost: a bundle held three times has a ReferenceOf of
  // 0 afterwards.
  for (auto& [name, data] : mAssetCache) mForgotten.push_back(std::move(data.assetbundle));
  mAssetCache.clear();
  mAssetIndex.clear();
  mAssetConfig.clear();
  // mAssetFlags is not among the things reset, so flagged bundles are still read from the cache
  // folder, index.ab included if it is flagged.
  mManifest.reset();
  std::string why;
  // Stops at the first failure, so the message names that cause and the packing rules are not read
  // without a manifest.
  if (!ReadManifest(&why) || !ReadAssetConfig(&why)) {
    Util::LogError("AssetManager Initialize failed: " + why);
    return;
  }
  Manager::Initialize();
}

// Goes past mAssetCache: the bundle belongs to the caller's `bundle`, adds no entry and has no
// count. The caller must keep it while it uses the asset. `why` must not be null, as a missing
// asset is written to it directly.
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
  // A dynamic_cast of null gives null, so a missing file and a missing asset both end at the check
  // below with `why` already set.
  auto* loaded = dynamic_cast<AssetBundleManifest*>(OpenIndexAsset(
      "index.ab", "AssetBundleManifest", AssetBundleManifest::StaticType(), "AssetBundleManifest", bundle, why));
  if (!loaded) return false;
  // A private copy, so clearing the engine's keep list cannot take it away.
  nlohmann::json copy = {{"bundles", nlohmann::json::array()}};
  // One entry per bundle with its direct dependencies: if a needs b and b needs c, the copy gets a
  // with [b] and b with [c].
  for (const std::string& b : loaded->GetAllAssetBundles())
    copy["bundles"].push_back({{"name", b}, {"dependencies", loaded->GetDirectDependencies(b)}});
  mManifest = AssetBundleManifest::FromJson(copy, why);
  return mManifest != nullptr;
}

std::string AssetManager::GetAssetBundlePath(const std::string& abname) const {
  std::string file = abname;
  // Only the file changes with the font group. The cache entry stays under the plain font name, so
  // an open font bundle keeps its file until it is closed and opened again.
  if (abname == AppConst::FontName && AppConst::IsMultiLanguage) {
    LangManager* lang = facade ? facade->GetManager<LangManager>() : nullptr;
    // Falls back to a language manager on the same scene object, and after that to the default
    // font group.
    if (!lang && gameObject()) lang = gameObject()->GetComponent<LangManager>();
    file = FontBundleName(lang ? lang->Font() : LangManager::DefaultFont());
  }
  // The flag is looked up under the replaced name: for group eu it has to be set on
  // fonts_text_eu.ab, not on fonts_text.ab.
  return (HasAssetFlag(file) ? AppConst::CachePath() : AppConst::AssetsPath()) + file;
}

std::string AssetManager::FontBundleName(const std::string& group) {
  const std::filesystem::path p(AppConst::FontName);
  // extension() brings its own dot, and stem() drops any folder part of the name.
  return p.stem().string() + "_" + group + p.extension().string();
}

std::vector<std::string> AssetManager::Dependencies(const std::string& abname) const {
  return mManifest ? mManifest->GetAllDependencies(abname) : std::vector<std::string>{};
}

int32_t AssetManager::ReferenceOf(const std::string& abname) const {
  auto it = mAssetCache.find(abname);
  return it == mAssetCache.end() ? 0 : it->second.reference;
}

// Opens this one bundle without its dependencies and starts its count at 1. Call it only for a
// name that is not in the cache, since an existing entry would be replaced and its count lost.
AssetBundle* AssetManager::OpenRaw(const std::string& abname) {
  const std::string file = GetAssetBundlePath(abname);
  std::string error;
  std::unique_ptr<AssetBundle> bundle = AssetBundle::LoadFromFile(file, &error);
  if (!bundle) {
    Util::Log("Load AssetBundle failed: " + file);
    return nullptr;
  }
  Util::Log("Load AssetBundle: " + file);
  // The entry is made only once the file is open, so a failed load leaves IsOpen false.
  AssetData& data = mAssetCache[abname];
  data.assetbundle = std::move(bundle);
  data.reference = 1;
  return data.assetbundle.get();
}

// Closes without looking at the count; callers bring it to zero first. Assets already loaded stay
// alive.
void AssetManager::CloseRaw(const std::string& abname) {
  auto it = mAssetCache.find(abname);
  if (it == mAssetCache.end()) return;
  Util::Log("Unload AssetBundle: " + abname);
  if (it->second.assetbundle) it->second.assetbundle->Unload(false);
  mAssetCache.erase(it);
}

// For the names in a dependency list: unlike UnloadAssetBundle it does not go on to the bundle's
// own dependencies. A name that is not open, such as a dependency that failed to load, is skipped.
void AssetManager::ReleaseOne(const std::string& abname) {
  auto it = mAssetCache.find(abname);
  if (it == mAssetCache.end()) return;
  if (--it->second.reference <= 0) CloseRaw(abname);
}

// Dependencies are counted once per opening, not once per call. If a needs b, the first load gives
// a 1 and b 1, the second gives a 2 and leaves b at 1.
AssetBundle* AssetManager::LoadAssetBundle(const std::string& abname) {
  if (auto it = mAssetCache.find(abname); it != mAssetCache.end()) {
    ++it->second.reference;
    return it->second.assetbundle.get();
  }
  const std::vector<std::string> deps = Dependencies(abname);
  // Dependencies open before the bundle that needs them. One that fails is logged by OpenRaw and
  // does not stop the rest.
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
  // While other holders remain, the dependencies keep their references: a goes from 2 to 1 and b
  // stays at 1. Only the next call releases b and closes a.
  if (--it->second.reference > 0) return;
  for (const std::string& dep : Dependencies(abname)) ReleaseOne(dep);
  CloseRaw(abname);
}

AssetBundle* AssetManager::GetAssetBundle(const std::string& abname) {
  if (auto it = mAssetCache.find(abname); it != mAssetCache.end()) return it->second.assetbundle.get();
  // Opening here leaves a count of 1, so the bundle stays open after the caller is done, until
  // UnloadAssetBundle or UnloadAllAssetBundle closes it.
  return LoadAssetBundle(abname);
}

// Leaves mForgotten alone. A holder that later gives back its reference finds no entry, and
// UnloadAssetBundle returns quietly, unless the bundle has been opened again meanwhile.
void AssetManager::UnloadAllAssetBundle(bool dispose) {
  for (auto& [name, data] : mAssetCache)
    if (data.assetbundle) data.assetbundle->Unload(dispose);
  mAssetCache.clear();
}

// Also closes the bundles set aside by a re-run of Initialize, which UnloadAllAssetBundle does not
// reach.
void AssetManager::ReleaseAll(bool dispose) {
  UnloadAllAssetBundle(dispose);
  for (auto& bundle : mForgotten)
    if (bundle) bundle->Unload(dispose);
  mForgotten.clear();
}

}  // namespace skiff::shell
