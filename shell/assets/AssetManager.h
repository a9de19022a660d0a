#pragma once
// Maps asset paths to bundle names, opens bundles with their dependencies
// under reference counts, and loads typed assets from them. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "shell/core/Manager.h"

namespace skiff {
class Sprite;
class Texture;
class TextAsset;
class Material;
class AudioClip;
}  // namespace skiff

namespace skiff::shell {

// One open bundle and how many holders keep it open.
struct AssetData {
  std::unique_ptr<AssetBundle> assetbundle;
  int32_t reference = 1;
};

class AssetManager : public Manager {
  SKIFF_OBJECT(AssetManager)
 public:
  ~AssetManager() override;

  // Reads index.ab (dependency manifest) and assetconfig.ab (packing rules)
  // into fresh caches. On a missing or malformed file it logs an error and
  // leaves isInit false. Bundles still open are forgotten, not closed.
  void Initialize() override;

  // From now on the bundle `name` is read from the cache folder instead of
  // the shipped folder. Idempotent; flags last for the process.
  void AddAssetFlag(const std::string& name) { mAssetFlags.insert(name); }
  bool HasAssetFlag(const std::string& name) const { return mAssetFlags.count(name) > 0; }
  const std::set<std::string>& assetFlags() const { return mAssetFlags; }

  // The bundle name holding `path`; empty (logged) when no rule covers it.
  std::string GetAssetBundleName(const std::string& path);
  // The full file path the bundle `abname` is read from.
  std::string GetAssetBundlePath(const std::string& abname) const;
  // The file the font bundle (AppConst::FontName) is read from for a font
  // group while localisation is on: fonts_text.ab becomes fonts_text_eu.ab.
  static std::string FontBundleName(const std::string& group);

  // Opens `abname` with its dependencies, or takes one more reference.
  AssetBundle* LoadAssetBundle(const std::string& abname);
  // Gives back one reference; at zero closes it and releases its dependencies.
  void UnloadAssetBundle(const std::string& abname);
  // The open bundle without counting; opens it when it is not open.
  AssetBundle* GetAssetBundle(const std::string& abname);
  // Closes every open bundle regardless of counts; `dispose` also destroys
  // the objects loaded from them.
  void UnloadAllAssetBundle(bool dispose);
  // The reference count of an open bundle, 0 when it is not open.
  int32_t ReferenceOf(const std::string& abname) const;
  bool IsOpen(const std::string& abname) const { return mAssetCache.count(abname) > 0; }

  // ".prefab" paths load as templates, everything else as any type.
  Object* LoadAsset(const std::string& path);
  Sprite* LoadSprite(const std::string& path);
  Texture* LoadTexture(const std::string& path);
  TextAsset* LoadText(const std::string& path);
  Material* LoadMaterial(const std::string& path);
  AudioClip* LoadAudioClip(const std::string& path);
  template <class T>
  T* LoadAsset(const std::string& path) {
    return static_cast<T*>(LoadAssetOfType(path, T::StaticType()));
  }
  // The asset of `path` and its sub-assets in stored order; empty on failure.
  std::vector<Object*> LoadAll(const std::string& path);
  std::vector<Sprite*> LoadSprites(const std::string& path);
  template <class T>
  T* LoadAsset(const std::string& abname, const std::string& name) {
    return static_cast<T*>(LoadAssetFromBundle(abname, name, T::StaticType()));
  }
  // Loads through a temporary reference, so a bundle not open before is
  // closed again while the asset stays usable.
  Object* LoadUncachedAsset(const std::string& path);

  // Frees the memory of one asset (never of a scene object); see
  // AssetBundle::UnloadAsset.
  void UnloadAsset(Object* asset) { AssetBundle::UnloadAsset(asset); }
  // Frees every loaded asset that nothing uses any more.
  void UnloadUnusedAssets() { AssetBundle::UnloadUnusedAssets(); }

  // `type` null means any type.
  Object* LoadAssetOfType(const std::string& path, const TypeInfo* type);
  Object* LoadAssetFromBundle(const std::string& abname, const std::string& name, const TypeInfo* type);

  const AssetBundleManifest* manifest() const { return mManifest.get(); }
  const std::map<std::string, int32_t>& assetConfig() const { return mAssetConfig; }

 protected:
  void OnDestroy() override;

 private:
  bool ReadManifest(std::string* why);
  bool ReadAssetConfig(std::string* why);
  // Opens `abname` (kept open in `bundle`) and loads its asset `name` of
  // `type`; null with `why` set when either is missing. `what` names the
  // asset in that message.
  Object* OpenIndexAsset(const std::string& abname, const std::string& name, const TypeInfo* type,
                         const std::string& what, std::unique_ptr<AssetBundle>& bundle, std::string* why) const;
  std::vector<std::string> Dependencies(const std::string& abname) const;
  AssetBundle* OpenRaw(const std::string& abname);
  void CloseRaw(const std::string& abname);
  void ReleaseOne(const std::string& abname);
  void ReleaseAll(bool dispose);

  std::unique_ptr<AssetBundleManifest> mManifest;
  std::map<std::string, int32_t> mAssetConfig;
  std::map<std::string, std::string> mAssetIndex;
  std::map<std::string, AssetData> mAssetCache;
  std::set<std::string> mAssetFlags;
  // Bundles a re-run of Initialize forgot while open; kept open until the
  // manager goes, since closing them is not its call.
  std::vector<std::unique_ptr<AssetBundle>> mForgotten;
};

}  // namespace skiff::shell
