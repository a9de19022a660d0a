/*
 * Checks how asset paths become bundle names, how bundles are opened, counted and closed, and
 * whether their files come from the shipped or the cache folder. Tests write small bundle files,
 * and most then call Init, which writes the index and the packing rules and initializes the
 * manager. Content bundles can be written after that, since they are opened on demand. Console
 * lines serve as evidence of what was opened or closed and in which order, so Init clears the log
 * before a test goes on.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/Prefab.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture.h"
#include "shell/assets/AssetManager.h"
#include "shell/core/AppConst.h"
#include "shell/screen/LangManager.h"
#include "tests/engine/assets/BundleFiles.h"
#include "tests/support/ShellFixture.h"

namespace skiff::shell {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class AssetManagerTest : public test::ShellTest {
 protected:
  void SetUp() override {
    test::ShellTest::SetUp();
    // Both folders have to exist before any test writes a bundle into them.
    fs::create_directories(AppConst::AssetsPath());
    fs::create_directories(AppConst::CachePath());
    mMain = SceneObject::Create("Main");
    mLang = mMain->AddComponent<LangManager>();
    mLang->Initialize();
    // Added but not initialized: some tests must set flags or write their own index and rules
    // first.
    mAssets = mMain->AddComponent<AssetManager>();
  }

  static std::string Shipped(const std::string& name) { return AppConst::AssetsPath() + name; }
  static std::string Cached(const std::string& name) { return AppConst::CachePath() + name; }

  // A bundle file whose internal name is its file name, so shipped and
  // cached copies never clash while only one is open.
  static void WriteBundle(const std::string& file, const json& assets, std::vector<test::ZipEntry> payloads = {}) {
    test::WriteBundle(file, {{"name", fs::path(file).filename().string()}, {"assets", assets}}, std::move(payloads));
  }
  // A bundle with one texture "bg" carrying the sprites ok and cancel, and a text "hello".
  static void WriteContent(const std::string& file) {
    // The sprites are the two halves of the 4 by 2 texture, "ok" at x 0 and "cancel" at x 2. The
    // text names the file it was written to, which lets a test tell which bundle an asset came
    // from, but not which folder.
    WriteBundle(file,
                json::array({{{"name", "bg"},
                              {"type", "Texture"},
                              {"entry", "bg.png"},
                              {"sub",
                               {{{"name", "ok"}, {"type", "Sprite"}, {"rect", {0, 0, 2, 2}}},
                                {{"name", "cancel"}, {"type", "Sprite"}, {"rect", {2, 0, 2, 2}}}}}},
                             {{"name", "hello"}, {"type", "TextAsset"}, {"entry", "hello.txt"}},
                             {{"name", "panel"}, {"type", "Prefab"}, {"entry", "panel.prefab"}}}),
                {{"bg.png", test::Png(4, 2), true},
                 {"hello.txt", "hi from " + fs::path(file).filename().string()},
                 {"panel.prefab", R"({"name": "Panel"})"}});
  }
  // The bundle list is an array of objects with a name and, where needed, the names of the bundles
  // it depends on.
  static void WriteIndex(const std::string& file, const json& bundles) {
    WriteBundle(file,
                json::array({{{"name", "AssetBundleManifest"}, {"type", "AssetBundleManifest"}, {"entry", "m.json"}}}),
                {{"m.json", json{{"bundles", bundles}}.dump()}});
  }
  static void WriteConfig(const std::string& file, const std::string& text) {
    WriteBundle(file, json::array({{{"name", "AssetConfig"}, {"type", "TextAsset"}, {"entry", "c.txt"}}}),
                {{"c.txt", text}});
  }
  // index.ab and assetconfig.ab among the shipped files, then Initialize.
  void Init(const json& bundles, const std::string& rules) {
    WriteIndex(Shipped("index.ab"), bundles);
    WriteConfig(Shipped("assetconfig.ab"), rules);
    mAssets->Initialize();
    ASSERT_TRUE(mAssets->isInit);
    mConsole->Clear();
  }

  SceneObject* mMain = nullptr;
  LangManager* mLang = nullptr;
  AssetManager* mAssets = nullptr;
};

TEST_F(AssetManagerTest, PathsMapToBundleNamesByTheirFolderRules) {
  // One line ends in a carriage return, which is tolerated after the number.
  Init(json::array(), "ui|1\nui/main|3\r\neffect|2\nsound|3\nmap|4\nui/fx|2\nui/list|4");
  struct Case {
    std::string path;
    std::string name;  // empty: no bundle name
  };
  // Case variants first: once the lower-case path is memorised they would hit the memo.
  const std::vector<Case> cases = {
      {"UI/Main/BG.png", ""},
      {"Ui/login/bg.png", ""},
      {"ui/login/bg.png", "ui.ab"},
      {"ui/bg.png", "ui.ab"},
      {"ui/main/bg.png", "ui_main.ab"},
      {"ui/main/icons/a.png", "ui_main_icons.ab"},
      {"ui/main/icons/deep/a.png", "ui_main_icons.ab"},
      {"effect/fire/Big.png", "effect_fire_big.ab"},
      {"effect/x.y/z.png", "effect_x.ab"},
      {"sound/bgm/main.mp3", "sound_bgm.ab"},
      {"sound/click.mp3", "sound_click.mp3.ab"},
      {"map/Town/A/b.png", "map.ab"},
      {"ui/fx/Spark/a.png", "ui_fx_spark_a.ab"},
      {"ui/list/a/b.png", "ui_list.ab"},
      {"other/a.png", ""},
  };
  // The log is cleared for each case, so the failure line has to appear exactly when no name is
  // expected. The most specific key decides: "ui/fx/Spark/a.png" follows "ui/fx|2", not "ui|1".
  // Rule 2 uses the path up to its first dot, in lower case with underscores for slashes, so
  // "effect/x.y/z.png" gives "effect_x.ab". Keys match by exact case, while the rest of the path
  // may hold capitals, as "map/Town/A/b.png" does.
  for (const Case& c : cases) {
    mConsole->Clear();
    EXPECT_EQ(mAssets->GetAssetBundleName(c.path), c.name) << c.path;
    EXPECT_EQ(mConsole->Contains("Failed to get AssetBundle name: " + c.path), c.name.empty()) << c.path;
  }
}

TEST_F(AssetManagerTest, NamesAreMemorisedByLowerCasePathButFailuresAreNot) {
  Init(json::array(), "ui|1\nui/main|3");
  // This first call fills the memo; without it the upper-case path below would match no key and
  // give an empty name.
  EXPECT_EQ(mAssets->GetAssetBundleName("ui/main/bg.png"), "ui_main.ab");
  // The memo is keyed by the lower-cased path, so a case variant now hits it.
  EXPECT_EQ(mAssets->GetAssetBundleName("UI/Main/BG.png"), "ui_main.ab");
  EXPECT_EQ(mAssets->GetAssetBundleName("x/a.png"), "");
  // The same failing path again: the search runs anew and logs anew, hence the count of two.
  EXPECT_EQ(mAssets->GetAssetBundleName("x/a.png"), "");
  EXPECT_EQ(mConsole->Count("Failed to get AssetBundle name: x/a.png"), 2);
}

TEST_F(AssetManagerTest, ADependencyClosesWithTheLastHolderAndBeforeIt) {
  // a.ab needs c.ab and b.ab; c.ab needs b.ab, so the load order is b, c.
  Init(json::array({{{"name", "a.ab"}, {"dependencies", {"c.ab", "b.ab"}}},
                    {{"name", "c.ab"}, {"dependencies", {"b.ab"}}},
                    {{"name", "b.ab"}}}),
       "ui|1");
  // Written after Init, which works because the index only names the bundles and their files are
  // not opened until asked for.
  for (const char* n : {"a.ab", "b.ab", "c.ab"}) WriteContent(Shipped(n));

  AssetBundle* a = mAssets->LoadAssetBundle("a.ab");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(mAssets->LoadAssetBundle("a.ab"), a);
  EXPECT_EQ(mConsole->texts(),
            (std::vector<std::string>{"Load AssetBundle: " + Shipped("b.ab"), "Load AssetBundle: " + Shipped("c.ab"),
                                      "Load AssetBundle: " + Shipped("a.ab")}));
  // The second load counts only a.ab itself.
  EXPECT_EQ(mAssets->ReferenceOf("a.ab"), 2);
  // b.ab is needed by both a.ab and c.ab but counted once, because opening a.ab takes one
  // reference on each bundle in its flattened dependency list.
  EXPECT_EQ(mAssets->ReferenceOf("b.ab"), 1);
  EXPECT_EQ(mAssets->ReferenceOf("c.ab"), 1);

  mConsole->Clear();
  // Takes a.ab from 2 to 1. The dependencies are not touched until the last holder goes, so
  // nothing is logged.
  mAssets->UnloadAssetBundle("a.ab");
  EXPECT_TRUE(mAssets->IsOpen("a.ab"));
  EXPECT_TRUE(mAssets->IsOpen("b.ab"));
  EXPECT_TRUE(mConsole->texts().empty());

  // Takes a.ab to 0. Its dependencies give up their single references first, in load order, and
  // a.ab closes last.
  mAssets->UnloadAssetBundle("a.ab");
  EXPECT_EQ(mConsole->texts(), (std::vector<std::string>{"Unload AssetBundle: b.ab", "Unload AssetBundle: c.ab",
                                                         "Unload AssetBundle: a.ab"}));
  for (const char* n : {"a.ab", "b.ab", "c.ab"}) EXPECT_FALSE(mAssets->IsOpen(n)) << n;
  // The engine's own table of loaded bundles must have let go of it too, not just the manager.
  EXPECT_EQ(AssetBundle::FindLoaded("a.ab"), nullptr);
}

TEST_F(AssetManagerTest, ADependencyWithItsOwnReferenceOutlivesItsUser) {
  Init(json::array({{{"name", "a.ab"}, {"dependencies", {"b.ab"}}}, {{"name", "b.ab"}}}), "ui|1");
  WriteContent(Shipped("a.ab"));
  WriteContent(Shipped("b.ab"));
  // b.ab gets one reference of its own here. Opening a.ab adds a second without opening the file
  // again, and unloading a.ab takes back only that one: 1, 2, 1.
  ASSERT_NE(mAssets->LoadAssetBundle("b.ab"), nullptr);
  ASSERT_NE(mAssets->LoadAssetBundle("a.ab"), nullptr);
  EXPECT_EQ(mConsole->Count("Load AssetBundle: " + Shipped("b.ab")), 1);
  EXPECT_EQ(mAssets->ReferenceOf("b.ab"), 2);
  mAssets->UnloadAssetBundle("a.ab");
  EXPECT_FALSE(mAssets->IsOpen("a.ab"));
  EXPECT_EQ(mAssets->ReferenceOf("b.ab"), 1);
  EXPECT_FALSE(mConsole->Contains("Unload AssetBundle: b.ab"));

  // A name that is not open changes nothing and says nothing.
  mConsole->Clear();
  mAssets->UnloadAssetBundle("a.ab");
  mAssets->UnloadAssetBundle("nothing.ab");
  EXPECT_TRUE(mConsole->texts().empty());
  EXPECT_EQ(mAssets->ReferenceOf("b.ab"), 1);
}

TEST_F(AssetManagerTest, LoadsByPathShareOneOpeningOfTheBundle) {
  Init(json::array(), "ui|3");
  WriteContent(Shipped("ui_main.ab"));
  // Rule 3 for "ui" puts this path in ui_main.ab, which is opened by this call.
  Sprite* ok = mAssets->LoadSprite("ui/main/bg.png");
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->name(), "ok");  // a texture asked for as a sprite gives its first sprite
  ASSERT_NE(mAssets->LoadTexture("ui/main/bg.png"), nullptr);
  ASSERT_NE(mAssets->LoadSprite("ui/main/bg.jpg"), nullptr);  // the extension is not part of the asset name
  EXPECT_EQ(mConsole->Count("Load AssetBundle: " + Shipped("ui_main.ab")), 1);
  // Loads by path take a reference only when they open the bundle, so several of them still leave
  // the count at 1. One unload would therefore close it for all of them.
  EXPECT_EQ(mAssets->ReferenceOf("ui_main.ab"), 1);

  TextAsset* text = mAssets->LoadText("ui/main/hello.txt");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), "hi from ui_main.ab");
  EXPECT_NE(dynamic_cast<Prefab*>(mAssets->LoadAsset("ui/main/panel.prefab")), nullptr);
  EXPECT_NE(dynamic_cast<Texture*>(mAssets->LoadAsset("ui/main/bg.png")), nullptr);

  // The texture comes first, followed by its two sprites.
  std::vector<Object*> all = mAssets->LoadAll("ui/main/bg.png");
  ASSERT_EQ(all.size(), 3u);
  EXPECT_NE(dynamic_cast<Texture*>(all[0]), nullptr);
  std::vector<Sprite*> sprites = mAssets->LoadSprites("ui/main/bg.png");
  ASSERT_EQ(sprites.size(), 2u);
  EXPECT_EQ(sprites[0]->name(), "ok");
  EXPECT_EQ(sprites[1]->name(), "cancel");
  // Asking by bundle and asset name gives the very object the path gave, and again adds no
  // reference.
  EXPECT_EQ(mAssets->LoadAsset<TextAsset>("ui_main.ab", "hello"), text);
  EXPECT_EQ(mAssets->ReferenceOf("ui_main.ab"), 1);
}

TEST_F(AssetManagerTest, FlaggedBundlesComeFromTheCacheFolder) {
  // Flags set before Initialize, as the update does, reach index.ab too.
  mAssets->AddAssetFlag("ui.ab");
  mAssets->AddAssetFlag("index.ab");
  // A repeated flag has to be harmless.
  mAssets->AddAssetFlag("ui.ab");
  // The index is written only to the cache folder, so Initialize can succeed only if it follows
  // the flag for index.ab.
  WriteIndex(Cached("index.ab"), json::array({{{"name", "ui.ab"}, {"dependencies", {"fx.ab"}}}, {{"name", "fx.ab"}}}));
  WriteConfig(Shipped("assetconfig.ab"), "ui|1\nfx|1");
  mAssets->Initialize();
  ASSERT_TRUE(mAssets->isInit);
  WriteContent(Cached("ui.ab"));
  WriteContent(Shipped("ui.ab"));
  WriteContent(Shipped("fx.ab"));
  // Opening ui.ab also opens fx.ab, which has no flag and so comes from the shipped folder.
  TextAsset* text = mAssets->LoadText("ui/a/hello.txt");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), "hi from ui.ab");
  // Both copies of ui.ab hold the same text, since it is made from the file name alone. This line
  // and the bundle's path are what show that the cached one was opened.
  EXPECT_TRUE(mConsole->Contains("Load AssetBundle: " + Cached("ui.ab")));
  EXPECT_TRUE(mConsole->Contains("Load AssetBundle: " + Shipped("fx.ab")));
  EXPECT_EQ(mAssets->GetAssetBundle("ui.ab")->path(), fs::path(Cached("ui.ab")));
}

TEST_F(AssetManagerTest, TheFontBundleIsReadForTheFontGroupOfTheLanguage) {
  Init(json::array(), "ui|1");
  WriteContent(Shipped("fonts_text.ab"));
  WriteContent(Shipped("fonts_text_eu.ab"));
  WriteContent(Cached("fonts_text_hk.ab"));
  mAssets->AddAssetFlag("fonts_text_hk.ab");
  // German belongs to the "eu" font group, so the adjusted name is fonts_text_eu.ab.
  mLang->Change("de");

  AppConst::IsMultiLanguage = false;
  // With a single language the name stays as it is, even though the language is now German.
  EXPECT_EQ(mAssets->GetAssetBundlePath("fonts_text.ab"), Shipped("fonts_text.ab"));

  AppConst::IsMultiLanguage = true;
  ASSERT_NE(mAssets->LoadAssetBundle("fonts_text.ab"), nullptr);
  EXPECT_TRUE(mConsole->Contains("Load AssetBundle: " + Shipped("fonts_text_eu.ab")));
  // Kept under the unadjusted name, so dependency lists naming it find it.
  EXPECT_TRUE(mAssets->IsOpen("fonts_text.ab"));
  EXPECT_FALSE(mAssets->IsOpen("fonts_text_eu.ab"));
  mAssets->UnloadAssetBundle("fonts_text.ab");
  EXPECT_TRUE(mConsole->Contains("Unload AssetBundle: fonts_text.ab"));

  // The flag is looked up under the adjusted name.
  mLang->Change("hk");
  // The flag was set for fonts_text_hk.ab, not for fonts_text.ab, so reaching the cache folder
  // shows which name was looked up.
  EXPECT_EQ(mAssets->GetAssetBundlePath("fonts_text.ab"), Cached("fonts_text_hk.ab"));
  mLang->Change("ja");
  // Japanese uses the "zh" group. That file was never written: working out a path does not need
  // the file to exist.
  EXPECT_EQ(mAssets->GetAssetBundlePath("fonts_text.ab"), Shipped("fonts_text_zh.ab"));
  // Only the font bundle is adjusted.
  EXPECT_EQ(mAssets->GetAssetBundlePath("fonts_other.ab"), Shipped("fonts_other.ab"));
}

TEST_F(AssetManagerTest, MissingBundlesAndAssetsAreLoggedNulls) {
  Init(json::array({{{"name", "ui.ab"}, {"dependencies", {"dep.ab"}}}, {{"name", "dep.ab"}}}), "ui|1\nfx|1");
  // ui.ab is listed in the index but gets no file, so its dependency can open while it cannot.
  WriteContent(Shipped("fx.ab"));
  WriteContent(Shipped("dep.ab"));

  // The failed opening is logged first, then the load that needed the bundle; the caller gets
  // null.
  EXPECT_EQ(mAssets->LoadSprite("ui/a/bg.png"), nullptr);
  EXPECT_TRUE(mConsole->Contains("Load AssetBundle failed: " + Shipped("ui.ab")));
  EXPECT_TRUE(mConsole->Contains("Load 'ui/a/bg.png' failed! Please load the AssetBundle 'ui.ab' first."));
  // The dependency counted for the bundle that did not open is given back.
  EXPECT_FALSE(mAssets->IsOpen("dep.ab"));
  EXPECT_FALSE(mAssets->IsOpen("ui.ab"));

  // Here the bundle opens and only the asset is absent, which has its own message. LoadAll reports
  // the same message with an empty list, giving two in total.
  EXPECT_EQ(mAssets->LoadAsset("fx/a/none.png"), nullptr);
  EXPECT_TRUE(mConsole->Contains("Load Asset 'fx/a/none.png' Failed!!"));
  EXPECT_TRUE(mAssets->LoadAll("fx/a/none.png").empty());
  EXPECT_EQ(mConsole->Count("Load Asset 'fx/a/none.png' Failed!!"), 2);
  // A texture is no audio clip.
  EXPECT_EQ(mAssets->LoadAudioClip("fx/a/bg.png"), nullptr);
  EXPECT_TRUE(mConsole->Contains("Load Asset 'fx/a/bg.png' Failed!!"));

  // Loads by bundle and asset name use other wording than loads by path, and again tell a missing
  // bundle from a missing asset.
  EXPECT_EQ(mAssets->LoadAsset<Texture>("missing.ab", "bg"), nullptr);
  EXPECT_TRUE(mConsole->Contains("Load 'bg' failed! AssetBundle: missing.ab"));
  EXPECT_EQ(mAssets->LoadAsset<Texture>("fx.ab", "nope"), nullptr);
  EXPECT_TRUE(mConsole->Contains("Load Asset 'nope' in 'fx.ab' Failed!!"));

  mConsole->Clear();
  // No rule covers "nowhere", so both calls stop at the bundle name and never try to open a file.
  EXPECT_TRUE(mAssets->LoadSprites("nowhere/a.png").empty());
  EXPECT_EQ(mAssets->LoadUncachedAsset("nowhere/a.png"), nullptr);
  EXPECT_EQ(mConsole->Count("Failed to get AssetBundle name: nowhere/a.png"), 2);
}

TEST_F(AssetManagerTest, AnUncachedLoadClosesWhatItOpenedAndKeepsTheAsset) {
  Init(json::array(), "ui|1");
  WriteContent(Shipped("ui.ab"));
  // The bundle is closed again before this returns, so the asset has to survive the closing; its
  // text is read afterwards to prove it.
  ObjectRef<Object> text = mAssets->LoadUncachedAsset("ui/a/hello.txt");
  ASSERT_NE(text.get(), nullptr);
  EXPECT_EQ(mConsole->texts(),
            (std::vector<std::string>{"Load AssetBundle: " + Shipped("ui.ab"),
                                      "Load 'hello' in the AssetBundle 'ui.ab'.", "Unload AssetBundle: ui.ab"}));
  EXPECT_FALSE(mAssets->IsOpen("ui.ab"));
  EXPECT_EQ(dynamic_cast<TextAsset*>(text.get())->text(), "hi from ui.ab");

  // An open bundle stays open with its count unchanged.
  ASSERT_NE(mAssets->LoadAssetBundle("ui.ab"), nullptr);
  // The bundle was open already, so this load must not close it or take a reference that nobody
  // would give back.
  EXPECT_NE(mAssets->LoadUncachedAsset("ui/a/bg.png"), nullptr);
  EXPECT_EQ(mAssets->ReferenceOf("ui.ab"), 1);
}

TEST_F(AssetManagerTest, UnloadingAllClosesRegardlessOfCountsAndDisposesOnRequest) {
  Init(json::array(), "ui|1\nfx|1");
  WriteContent(Shipped("ui.ab"));
  WriteContent(Shipped("fx.ab"));
  // Opens ui.ab with one reference; the explicit load after it makes two. A normal unload would
  // leave the bundle open, while unloading all closes it at once.
  ObjectRef<Object> kept = mAssets->LoadTexture("ui/a/bg.png");
  mAssets->LoadAssetBundle("ui.ab");
  // False closes the bundles but leaves their loaded assets alive, so the texture reference still
  // holds.
  mAssets->UnloadAllAssetBundle(false);
  EXPECT_FALSE(mAssets->IsOpen("ui.ab"));
  EXPECT_EQ(AssetBundle::FindLoaded("ui.ab"), nullptr);
  EXPECT_NE(kept.get(), nullptr);

  ObjectRef<Object> gone = mAssets->LoadTexture("fx/a/bg.png");
  ASSERT_NE(gone.get(), nullptr);
  // True also destroys the assets that came from the bundles, which turns the reference null.
  mAssets->UnloadAllAssetBundle(true);
  EXPECT_EQ(gone.get(), nullptr);
  // Names and rules survive; the bundle opens again on demand.
  mConsole->Clear();
  EXPECT_NE(mAssets->LoadTexture("fx/a/bg.png"), nullptr);
  EXPECT_EQ(mConsole->Count("Load AssetBundle: " + Shipped("fx.ab")), 1);
}

TEST_F(AssetManagerTest, InitializeReReadsTheRulesAndForgetsOpenBundles) {
  Init(json::array(), "ui|1");
  WriteContent(Shipped("ui.ab"));
  // Memorises "ui.ab" for this path under the old rules. Initialize has to drop that memo, or the
  // new, more specific key would never be seen for it.
  EXPECT_EQ(mAssets->GetAssetBundleName("ui/main/a.png"), "ui.ab");
  ASSERT_NE(mAssets->LoadAssetBundle("ui.ab"), nullptr);
  WriteConfig(Shipped("assetconfig.ab"), "ui|1\nui/main|1");
  // Resets the manager's own record of open bundles without unloading them. Code that initializes
  // again and wants them closed has to unload them beforehand.
  mAssets->Initialize();
  ASSERT_TRUE(mAssets->isInit);
  EXPECT_EQ(mAssets->GetAssetBundleName("ui/main/a.png"), "ui_main.ab");
  EXPECT_FALSE(mAssets->IsOpen("ui.ab"));
  EXPECT_NE(AssetBundle::FindLoaded("ui.ab"), nullptr);  // forgotten, not closed
}

TEST_F(AssetManagerTest, BadIndexOrRulesFailInitialize) {
  // Each rules text is paired with a part of the reason it must be refused with. "1x" shows that
  // text after the number is an error, unlike the carriage return accepted in the path test.
  const std::vector<std::pair<std::string, std::string>> badRules = {{"ui|1\nfx", "line 2 without '|'"},
                                                                     {"ui|one", "not a number"},
                                                                     {"ui|1x", "not a number"},
                                                                     {"ui|", "not a number"},
                                                                     {"ui|1\nui|2", "line 2: repeated key"}};
  // A valid index, so that in the loop only the rules can make Initialize fail.
  WriteIndex(Shipped("index.ab"), json::array());
  for (const auto& [rules, why] : badRules) {
    WriteConfig(Shipped("assetconfig.ab"), rules);
    mConsole->Clear();
    mAssets->Initialize();
    EXPECT_FALSE(mAssets->isInit) << rules;
    // The manager has never been initialized here, so isInit alone could be false for other
    // reasons; the logged reason ties the failure to this rules text.
    bool logged = false;
    // The line must start with the general message and hold the specific reason somewhere after
    // it.
    for (const auto& l : mConsole->lines())
      logged |= l.level == LogLevel::Error && l.text.find("AssetManager Initialize failed") == 0 &&
                l.text.find(why) != std::string::npos;
    EXPECT_TRUE(logged) << rules;
  }
  // Now the other way round: the rules are good and the index is gone, so the failure has to name
  // the index file.
  fs::remove(Shipped("index.ab"));
  WriteConfig(Shipped("assetconfig.ab"), "ui|1");
  mConsole->Clear();
  mAssets->Initialize();
  EXPECT_FALSE(mAssets->isInit);
  bool logged = false;
  for (const auto& l : mConsole->lines())
    logged |=
        l.level == LogLevel::Error && l.text.find("Cannot open bundle " + Shipped("index.ab")) != std::string::npos;
  EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace skiff::shell
