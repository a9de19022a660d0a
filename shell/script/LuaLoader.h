#pragma once
// Reads the game's scripts out of the script bundles through the asset
// manager, or, for the data scripts ("database..."), from the update cache.
#include <optional>
#include <string>
#include <vector>

#include "engine/lua/LuaFileLoader.h"

namespace skiff::shell {

class AssetManager;

class LuaLoader : public LuaFileLoader {
 public:
  static constexpr const char* EXT = ".lua.bytes";

  // A loader in bundle mode, with the prefix of this process's pointer
  // width and the facade's asset manager.
  LuaLoader();

  // Opens the script bundles of this pointer width that "LuaConfig" lists.
  // False (logged) when luaconfig.ab or its "LuaConfig" is missing.
  bool InitBundles();
  // The script bundles a "LuaConfig" listing names for `prefix` ("Lua64"):
  // its lines that start with the prefix in lower case, each once, in
  // listed order. Names that would leave the bundle folder are dropped
  // into `refused`.
  static std::vector<std::string> ListedBundles(const std::string& listing, const std::string& prefix,
                                                std::vector<std::string>* refused = nullptr);
  std::optional<std::string> ReadFile(const std::string& fileName) override;

  const std::string& prefix() const { return mPrefix; }

 private:
  std::string mPrefix;  // "Lua32" or "Lua64"
  AssetManager* mAsset = nullptr;
};

}  // namespace skiff::shell
