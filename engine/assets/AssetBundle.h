#pragma once
// A bundle file (*.ab): a ZIP archive whose bundle.json lists its assets.
// See docs/bundles.md for the format.
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"

typedef struct zip zip_t;

namespace skiff {

class LoadedBundles;

// Bundles opened while an engine runs are on that engine's list of open
// bundles (see LoadedBundles), which FindLoaded and template references
// search.
class AssetBundle final : public Object {
  SKIFF_OBJECT(AssetBundle)
 public:
  // Opens the archive and reads bundle.json. Null, with `error` set and the
  // reason logged, when the file is not a readable ZIP, bundle.json is
  // missing or malformed, or a bundle of the same name is loaded already
  // in this engine.
  static std::unique_ptr<AssetBundle> LoadFromFile(const std::filesystem::path& path, std::string* error = nullptr);
  // The same for an archive opened already (it is the bundle's from now on,
  // even on failure), with `index` standing for its bundle.json, which is
  // not read. For tools and the fuzz targets.
  static std::unique_ptr<AssetBundle> LoadFromArchive(zip_t* archive, const nlohmann::json& index,
                                                      std::string* error = nullptr);
  // Destroying a bundle is Unload(true).
  ~AssetBundle() override;

  // The name bundle.json gives (also the object's name).
  const std::string& bundleName() const { return name(); }
  const std::filesystem::path& path() const { return mPath; }

  // Loads (once) and returns the asset `name` as `type`. `name` is the
  // record's name, or its file name with or without extension in any case
  // ("bg" finds "ui/main/bg.png"); a sub-asset is named by its own name; a texture's name with type Sprite yields its
  // first sprite. Null (logged) when there is no such asset of that type,
  // its entry is missing or its payload is bad, or the bundle is unloaded.
  // The object is owned by the bundle: keep an ObjectRef, not the pointer.
  Object* LoadAsset(const std::string& name, const TypeInfo* type);
  Object* LoadAsset(const std::string& name, const std::string& typeName);
  template <class T>
  T* LoadAsset(const std::string& name) {
    return static_cast<T*>(LoadAsset(name, T::StaticType()));
  }
  // The asset, then its sub-assets in their stored order; empty when the
  // asset cannot be loaded.
  std::vector<Object*> LoadAssetWithSubAssets(const std::string& name);

  // Names of the main assets, in stored order (sub-assets are not listed).
  std::vector<std::string> GetAllAssetNames() const;
  // True for main assets and sub-assets, by any name LoadAsset accepts.
  bool Contains(const std::string& name) const;

  // Closes the archive and leaves the engine's list of open bundles. With
  // false the objects loaded so far stay alive on the engine's keep list
  // until UnloadUnusedAssets or DestroyKeptAssets frees them or the engine
  // ends (with no engine they go now); with true they are destroyed now,
  // and every ObjectRef to them reads null. Later loads from this bundle fail.
  void Unload(bool unloadAllLoadedObjects);
  bool isLoaded() const { return mZip != nullptr; }

  // Bundles open now in the running engine, in load order.
  static const std::vector<AssetBundle*>& AllLoaded();
  static AssetBundle* FindLoaded(const std::string& bundleName);
  // Resolves a template field {"asset": name, "type": type} among the
  // loaded bundles, first bundle in load order that contains the name.
  static Object* ResolveReference(const nlohmann::json& ref);

  // Objects that outlived their bundle through Unload(false).
  static size_t KeptAssetCount();
  // Destroys them all (tests and teardown; the game uses UnloadUnusedAssets).
  static void DestroyKeptAssets();

  // Frees one asset's memory. A texture drops its decoded pixels (decoded
  // again from its bundle on next use; kept when its bundle is gone); other
  // assets of an open bundle are destroyed and made anew by the next load;
  // a kept asset is destroyed. Sprites go with their texture, scene objects
  // and components are refused (logged). False when nothing was freed.
  static bool UnloadAsset(Object* asset);
  // Destroys the kept assets that no live scene object reaches through its
  // fields (directly or through other kept assets). Assets of open bundles
  // are the bundles' until they close. Returns how many went.
  static size_t UnloadUnusedAssets();

 private:
  friend class LoadedBundles;
  struct Record {
    std::string name;
    std::string type;
    const TypeInfo* typeInfo = nullptr;
    std::string entry;
    nlohmann::json desc;  // the whole record, for type-specific fields
    int parent = -1;      // index of the main asset of a sub-asset
    std::vector<int> subs;
  };

  AssetBundle() = default;
  static std::unique_ptr<AssetBundle> Open(std::unique_ptr<AssetBundle> b, const nlohmann::json* index,
                                           std::string* error);
  bool ParseIndex(const nlohmann::json& index, std::string* why);
  int FindRecord(const std::string& name) const;
  // By exact name, else by file name with or without extension.
  int FindRecord(const std::string& name, const TypeInfo* type) const;
  Object* Load(int index);
  std::unique_ptr<Object> Create(const Record& r);
  bool ReadEntry(const Record& r, std::vector<uint8_t>& out);

  std::filesystem::path mPath;
  zip_t* mZip = nullptr;
  void IndexNames();

  std::vector<Record> mRecords;
  std::unordered_map<std::string, int> mByName;
  // Lower-cased file names with and without extension -> records, stored order.
  std::unordered_map<std::string, std::vector<int>> mByShortName;
  std::vector<std::unique_ptr<Object>> mObjects;  // by record index
  LoadedBundles* mLists = nullptr;                // the engine's, while open in one
};

}  // namespace skiff
