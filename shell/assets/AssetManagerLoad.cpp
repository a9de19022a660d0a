// Typed asset loads by asset path or by bundle and asset name.
#include <filesystem>

#include "engine/assets/AudioClip.h"
#include "engine/assets/Material.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture.h"
#include "shell/assets/AssetManager.h"
#include "shell/util/Util.h"

namespace skiff::shell {
namespace {

// ui/main/bg.png is stored as bg.
std::string AssetNameOf(const std::string& path) { return std::filesystem::path(path).stem().string(); }

}  // namespace

// The full path serves to find the bundle; inside it the asset is asked for by its stem alone. The
// bundle is opened if need be and stays open afterwards.
Object* AssetManager::LoadAssetOfType(const std::string& path, const TypeInfo* type) {
  const std::string abname = GetAssetBundleName(path);
  // Nothing is logged here because GetAssetBundleName has already done so.
  if (abname.empty()) return nullptr;
  AssetBundle* bundle = GetAssetBundle(abname);
  if (!bundle) {
    Util::Log("Load '" + path + "' failed! Please load the AssetBundle '" + abname + "' first.");
    return nullptr;
  }
  Object* asset = bundle->LoadAsset(AssetNameOf(path), type);
  if (!asset) Util::Log("Load Asset '" + path + "' Failed!!");
  return asset;
}

Object* AssetManager::LoadAsset(const std::string& path) {
  // The comparison is exact, so ".PREFAB" loads as any type.
  const bool isTemplate = std::filesystem::path(path).extension().string() == ".prefab";
  return LoadAssetOfType(path, isTemplate ? Prefab::StaticType() : nullptr);
}

// These five rely on LoadAsset<T>, which casts with static_cast and no check of its own; the type
// passed along with the path is what makes the cast hold.
Sprite* AssetManager::LoadSprite(const std::string& path) { return LoadAsset<Sprite>(path); }
Texture* AssetManager::LoadTexture(const std::string& path) { return LoadAsset<Texture>(path); }
TextAsset* AssetManager::LoadText(const std::string& path) { return LoadAsset<TextAsset>(path); }
Material* AssetManager::LoadMaterial(const std::string& path) { return LoadAsset<Material>(path); }
AudioClip* AssetManager::LoadAudioClip(const std::string& path) { return LoadAsset<AudioClip>(path); }

std::vector<Object*> AssetManager::LoadAll(const std::string& path) {
  const std::string abname = GetAssetBundleName(path);
  if (abname.empty()) return {};
  AssetBundle* bundle = GetAssetBundle(abname);
  if (!bundle) {
    Util::Log("Load '" + path + "' failed! Please load the AssetBundle '" + abname + "' first.");
    return {};
  }
  // No type is asked for, so the list can mix types and callers filter it themselves.
  std::vector<Object*> all = bundle->LoadAssetWithSubAssets(AssetNameOf(path));
  if (all.empty()) Util::Log("Load Asset '" + path + "' Failed!!");
  return all;
}

// Keeps the stored order and drops what is not a sprite. The result is empty both when loading
// failed and when there is no sprite among the assets.
std::vector<Sprite*> AssetManager::LoadSprites(const std::string& path) {
  std::vector<Sprite*> sprites;
  for (Object* o : LoadAll(path))
    if (auto* s = dynamic_cast<Sprite*>(o)) sprites.push_back(s);
  return sprites;
}

// Takes the name as stored in the bundle: nothing is cut off, so bg.png is not turned into bg
// here.
Object* AssetManager::LoadAssetFromBundle(const std::string& abname, const std::string& name, const TypeInfo* type) {
  AssetBundle* bundle = GetAssetBundle(abname);
  if (!bundle) {
    Util::Log("Load '" + name + "' failed! AssetBundle: " + abname);
    return nullptr;
  }
  Object* asset = bundle->LoadAsset(name, type);
  if (!asset) Util::Log("Load Asset '" + name + "' in '" + abname + "' Failed!!");
  return asset;
}

Object* AssetManager::LoadUncachedAsset(const std::string& path) {
  const std::string abname = GetAssetBundleName(path);
  if (abname.empty()) return nullptr;
  // Uses LoadAssetBundle, not GetAssetBundle, so that there is always a reference to give back
  // below: a closed bundle goes 0, 1, 0 and closes again, one held twice goes 2, 3, 2 and stays
  // open.
  AssetBundle* bundle = LoadAssetBundle(abname);
  if (!bundle) return nullptr;
  const std::string name = AssetNameOf(path);
  Util::Log("Load '" + name + "' in the AssetBundle '" + abname + "'.");
  Object* asset = bundle->LoadAsset(name, static_cast<const TypeInfo*>(nullptr));
  // Reached with a null asset too, so the count is restored either way. If this closes the bundle,
  // it does so without destroying the asset just loaded.
  UnloadAssetBundle(abname);
  return asset;
}

}  // namespace skiff::shell
