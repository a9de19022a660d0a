#pragma once
// The script host on a real start-up: scripts packed by skiff-pack into
// shipped bundles, run through the update pipeline into "main".
#include <cstdlib>
#include <map>

#include "engine/assets/BundleWriter.h"
#include "shell/core/AppFacade.h"
#include "shell/script/LuaManager.h"
#include "tests/shell/update/PipelineFixture.h"

namespace skiff::test {

class ScriptHostFixture : public PipelineTest {
 protected:
  // Packs `scripts` (path under lua/ -> text) with `rules` and ships every
  // bundle with the game.
  void Ship(const std::map<std::string, std::string>& scripts, const std::string& rules = "ui|1\n") {
    const std::filesystem::path content = mDir.path() / "content";
    std::filesystem::remove_all(content);
    for (const auto& [name, text] : scripts) Write(content / "lua" / name, text);
    Write(content / "rules.txt", rules);
    Write(content / "ship.txt", "*|app\n");
    Write(content / "Setting.xml", "<setting version=\"1.0\" server=\"x\" build=\"1\"/>");
    Write(content / "config.txt", "");
    const std::filesystem::path out = mDir.path() / "packed";
    const std::string cmd = std::string(SKIFF_PACK_BIN) + " --quiet '" + content.string() + "' '" + out.string() +
                            "' >'" + (mDir.path() / "pack.log").string() + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << Read(mDir.path() / "pack.log");
    for (const auto& e : std::filesystem::directory_iterator(out / "StreamingAssets/ab"))
      if (e.path().filename() != "version.txt")
        std::filesystem::copy_file(e.path(), mStreaming / "ab" / e.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
  }

  // Replaces the shipped LuaConfig with `lines`.
  void ListScriptBundles(const std::string& lines) {
    BundleWriter w("luaconfig.ab");
    w.AddAsset({{"name", "LuaConfig"}, {"type", "TextAsset"}}, "LuaConfig.txt", lines);
    std::string why;
    ASSERT_TRUE(w.Write(mStreaming / "ab" / "luaconfig.ab", &why)) << why;
  }

  shell::LuaManager* Lua() { return shell::AppFacade::Instance()->GetManager<shell::LuaManager>(); }
  int Count(const std::string& text) const { return mConsole->Count(text); }
};

}  // namespace skiff::test
