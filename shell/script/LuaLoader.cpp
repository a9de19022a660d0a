/*
 * Finds script bytes by file name in one of two places. InitBundles reads the listing in
 * luaconfig.ab, filters it through ListedBundles and adds each bundle that opens to the search
 * bundles. ReadFile then looks up ordinary scripts there, so InitBundles comes first for them,
 * while names starting with "database" are read from files in the update cache and need no bundle.
 */
#include "shell/script/LuaLoader.h"

#include <algorithm>
#include <unordered_set>

#include "engine/assets/TextAsset.h"
#include "engine/core/Files.h"
#include "engine/core/Text.h"
#include "shell/assets/AssetManager.h"
#include "shell/core/AppConst.h"
#include "shell/core/AppFacade.h"
#include "shell/util/Util.h"

namespace skiff::shell {
namespace {
// "game/hero.lua" -> "game/hero": the script's own extension is replaced.
std::string WithoutLuaExtension(const std::string& fileName) {
  const std::string ext = ".lua";
  // The strict size test keeps a name that is just ".lua" whole, as stripping it would leave
  // nothing.
  if (fileName.size() > ext.size() && fileName.ends_with(ext)) return fileName.substr(0, fileName.size() - ext.size());
  return fileName;
}
}  // namespace

LuaLoader::LuaLoader() : mPrefix(AppConst::Is32Bit() ? "Lua32" : "Lua64") {
  beZip = true;
  if (AppFacade* app = AppFacade::Instance()) mAsset = app->GetManager<AssetManager>();
}

bool LuaLoader::InitBundles() {
  if (!mAsset) {
    Util::LogError("LuaLoader: no asset manager to open the script bundles with");
    return false;
  }
  AssetBundle* config = mAsset->LoadAssetBundle("luaconfig.ab");
  auto* asset = config ? config->LoadAsset<TextAsset>("LuaConfig") : nullptr;
  // The text is copied and the result noted before the bundle is unloaded, so the asset pointer is
  // not used after that.
  const std::string listing = asset ? asset->text() : std::string();
  const bool found = asset != nullptr;
  mAsset->UnloadAssetBundle("luaconfig.ab");
  if (!found) {
    Util::LogError("LuaLoader: luaconfig.ab with the text asset LuaConfig is missing");
    return false;
  }
  std::vector<std::string> refused;
  // A listed bundle that does not open is left out of the search, and the result is still true.
  for (const std::string& name : ListedBundles(listing, mPrefix, &refused))
    if (AssetBundle* bundle = mAsset->LoadAssetBundle(name)) AddSearchBundle(name, bundle);
  for (const std::string& name : refused)
    Util::LogError("LuaLoader: LuaConfig names a bundle outside its folder: " + name);
  return true;
}

std::vector<std::string> LuaLoader::ListedBundles(const std::string& listing, const std::string& prefix,
                                                  std::vector<std::string>* refused) {
  // Only the prefix is lowered, not the lines, so a line starting with "Lua64" does not match
  // "lua64".
  const std::string wanted = text::ToLower(prefix);
  std::vector<std::string> out;
  std::unordered_set<std::string> seen;
  for (std::string& line : text::SplitLines(listing)) {
    if (!line.starts_with(wanted) || seen.count(line)) continue;
    // The check comes before the name is recorded as seen, so a refused name listed twice is
    // reported twice.
    if (line.find('\0') != std::string::npos || !files::ResolveInside("", line)) {
      if (refused) refused->push_back(std::move(line));
      continue;
    }
    // Must precede the move below, which takes the text out of line.
    seen.insert(line);
    out.push_back(std::move(line));
  }
  return out;
}

// For "game/hero.lua" the bundle name is derived from "Lua64/game/hero.lua", while the asset asked
// for is "game/hero.lua.bytes", without the prefix. No result means that the manager, the bundle
// or the asset was not found.
std::optional<std::string> LuaLoader::ReadFile(const std::string& fileName) {
  const std::string path = mPrefix + "/" + fileName;
  if (fileName.starts_with("database")) {
    // Data scripts arrive as update data files: lua64_database_item.lua.bytes.
    std::string flat = WithoutLuaExtension(path);
    std::replace(flat.begin(), flat.end(), '/', '_');
    return files::ReadAll(AppConst::CachePath() + text::ToLower(flat + EXT));
  }
  if (!mAsset) return std::nullopt;
  const std::string abname = text::ToLower(mAsset->GetAssetBundleName(path));
  AssetBundle* bundle = abname.empty() ? nullptr : GetSearchBundle(abname);
  if (!bundle) return std::nullopt;
  auto* asset = bundle->LoadAsset<TextAsset>(WithoutLuaExtension(fileName) + EXT);
  if (!asset) return std::nullopt;
  std::string bytes = asset->text();
  AssetBundle::UnloadAsset(asset);  // the bytes are copied out; free the asset now
  return bytes;
}

}  // namespace skiff::shell
