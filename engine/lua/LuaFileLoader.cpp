/*
 * Keeps script bundles under names, where adding a name again replaces its bundle and an unknown
 * name gives null; the base ReadFile finds no script.
 */
#include "engine/lua/LuaFileLoader.h"

namespace skiff {

void LuaFileLoader::AddSearchBundle(const std::string& name, AssetBundle* bundle) {
  mSearchBundles[name] = ObjectRef<AssetBundle>(bundle);
}

AssetBundle* LuaFileLoader::GetSearchBundle(const std::string& name) const {
  auto it = mSearchBundles.find(name);
  return it == mSearchBundles.end() ? nullptr : it->second.get();
}

std::optional<std::string> LuaFileLoader::ReadFile(const std::string&) { return std::nullopt; }

}  // namespace skiff
