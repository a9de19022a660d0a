#pragma once
// Where a state's scripts come from: the state asks its loader (see
// LuaState::SetLoader) for every file it runs and every module a script
// requires ("a.b" is the file "a/b.lua").
#include <map>
#include <optional>
#include <string>

#include "engine/assets/AssetBundle.h"

namespace skiff {

class LuaFileLoader {
 public:
  LuaFileLoader() = default;
  virtual ~LuaFileLoader() = default;
  LuaFileLoader(const LuaFileLoader&) = delete;
  LuaFileLoader& operator=(const LuaFileLoader&) = delete;

  // Scripts come from bundles (there is no loose-file mode in a shipped game).
  bool beZip = false;

  // The bundles searched for scripts, by name.
  void AddSearchBundle(const std::string& name, AssetBundle* bundle);
  AssetBundle* GetSearchBundle(const std::string& name) const;
  const std::map<std::string, ObjectRef<AssetBundle>>& searchBundles() const { return mSearchBundles; }

  // The bytes of `fileName` ("main.lua", "game/hero.lua"), or nothing when
  // there is no such script. The base class knows none.
  virtual std::optional<std::string> ReadFile(const std::string& fileName);

 private:
  std::map<std::string, ObjectRef<AssetBundle>> mSearchBundles;
};

}  // namespace skiff
