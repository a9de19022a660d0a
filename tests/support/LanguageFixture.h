#pragma once
// The language, asset and script managers on the facade, as the start-up
// leaves them, without the start-up itself: localised pictures in real
// bundles and a real script state.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "shell/assets/AssetManager.h"
#include "shell/core/AppConst.h"
#include "shell/core/AppFacade.h"
#include "shell/core/NotiConst.h"
#include "shell/screen/LangManager.h"
#include "shell/script/LuaManager.h"
#include "tests/engine/assets/BundleFiles.h"
#include "tests/support/ShellFixture.h"

namespace skiff::test {

class LanguageTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    DestroyImmediate(SceneObject::Find("Main"));  // no start-up chain
    shell::AppFacade* app = shell::AppFacade::Instance();
    app->RemoveCommand(shell::NotiConst::SPLASH);  // the teardown's reset brings it back
    app->Startup(SceneObject::Create("Managers"));
    mLang = app->AddManager<shell::LangManager>();
    mLang->Initialize();
    mAssets = app->AddManager<shell::AssetManager>();
    mLua = app->AddManager<shell::LuaManager>();
  }

  // The shop's pictures of the given language codes in Sprites/shop (a
  // sprite over each whole texture) and Textures/shop; the picture of the
  // i-th code is (i + 1) * 2 by (i + 1) pixels, so its size tells which one
  // was shown.
  void ShipPictures(const std::vector<std::string>& codes) {
    const std::string shipped = shell::AppConst::AssetsPath();
    std::filesystem::create_directories(shipped);
    nlohmann::json sprites = nlohmann::json::array(), textures = nlohmann::json::array();
    std::vector<ZipEntry> spritePngs, texturePngs;
    for (size_t i = 0; i < codes.size(); ++i) {
      const std::string name = "title_" + codes[i], file = name + ".png";
      const std::string png = Png(static_cast<int>(i + 1) * 2, static_cast<int>(i + 1));
      sprites.push_back({{"name", name},
                         {"type", "Texture"},
                         {"entry", file},
                         {"sub", {{{"name", name + "/sprite"}, {"type", "Sprite"}}}}});
      textures.push_back({{"name", name}, {"type", "Texture"}, {"entry", file}});
      spritePngs.push_back({file, png, true});
      texturePngs.push_back({file, png, true});
    }
    WriteBundle(shipped + "sprites_shop.ab", {{"name", "sprites_shop.ab"}, {"assets", sprites}}, spritePngs);
    WriteBundle(shipped + "textures_shop.ab", {{"name", "textures_shop.ab"}, {"assets", textures}}, texturePngs);
    WriteBundle(shipped + "index.ab",
                {{"name", "index.ab"},
                 {"assets", {{{"name", "AssetBundleManifest"}, {"type", "AssetBundleManifest"}, {"entry", "m.json"}}}}},
                {{"m.json", R"({"bundles": []})"}});
    WriteBundle(shipped + "assetconfig.ab",
                {{"name", "assetconfig.ab"},
                 {"assets", {{{"name", "AssetConfig"}, {"type", "TextAsset"}, {"entry", "c.txt"}}}}},
                {{"c.txt", "Sprites/shop|1\nTextures/shop|1"}});
    mAssets->Initialize();
    ASSERT_TRUE(mAssets->isInit);
  }

  // Localisation on or off, and the code chosen.
  void Language(bool multi, const std::string& code) {
    shell::AppConst::IsMultiLanguage = multi;
    mLang->Change(code);
  }

  shell::LangManager* mLang = nullptr;
  shell::AssetManager* mAssets = nullptr;
  shell::LuaManager* mLua = nullptr;
};

}  // namespace skiff::test
