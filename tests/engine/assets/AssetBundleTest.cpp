/*
 * Exercises asset bundles from opening an archive to the end of the objects loaded from it. Tests
 * write an archive into the temporary directory, open it, load assets by name and type, and watch
 * them through ObjectRef, which turns false once its object is destroyed. Much turns on ownership:
 * an open bundle owns its assets, Unload(true) destroys them, and Unload(false) hands them to a
 * kept list that belongs to the engine. The last tests feed in broken archives and compare the
 * exact error texts.
 */
#include "engine/assets/AssetBundle.h"

#include <functional>

#include "engine/assets/AudioClip.h"
#include "engine/assets/Font.h"
#include "engine/assets/Material.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Files.h"
#include "tests/engine/assets/UiBundle.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

class AssetBundleTest : public test::EngineTest {
 protected:
  // Writes the archive anew and opens it under the bundle name "ui/main". Any earlier bundle of
  // that name must be unloaded first, or the engine's list refuses this one and the result is
  // null. The caller owns the bundle, and dropping it destroys what was loaded from it.
  std::unique_ptr<AssetBundle> OpenUi() {
    test::WriteUiBundle(mDir.path() / "ui_main.ab");
    std::string error;
    auto b = AssetBundle::LoadFromFile(mDir.path() / "ui_main.ab", &error);
    EXPECT_TRUE(b) << error;
    return b;
  }
  std::string Path(const char* file) const { return (mDir.path() / file).string(); }
};

TEST_F(AssetBundleTest, LoadsEveryTypeByNameAndType) {
  auto b = OpenUi();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->bundleName(), "ui/main");
  // One row per asset type. The check gets a plain Object and casts it statically, so the type in
  // a row must agree with the cast in its check.
  struct Case {
    const char* name;
    const char* type;
    std::function<void(Object*)> check;
  };
  const Case cases[] = {
      {"assets/ui/main/hello.txt", "TextAsset",
       [](Object* o) { EXPECT_EQ(static_cast<TextAsset*>(o)->text(), "hello, bundle"); }},
      {"assets/ui/main/glow.mat", "Material",
       [](Object* o) {
         auto* m = static_cast<Material*>(o);
         EXPECT_EQ(m->shader, "UI/Glow");
         EXPECT_FLOAT_EQ(m->GetFloat("strength"), 0.75f);
         EXPECT_FLOAT_EQ(m->GetFloat("speed"), 2);
         EXPECT_FALSE(m->HasFloat("missing"));
       }},
      {"assets/ui/main/click.ogg", "AudioClip",
       [](Object* o) {
         auto* a = static_cast<AudioClip*>(o);
         EXPECT_FLOAT_EQ(a->length(), 1.25f);
         EXPECT_EQ(std::string(a->bytes().begin(), a->bytes().end()), "OggS-not-really");
       }},
      {"assets/ui/main/body.ttf", "Font",
       [](Object* o) {
         auto* f = static_cast<Font*>(o);
         EXPECT_EQ(f->family, "Body");
         EXPECT_EQ(f->size, 24);
         EXPECT_EQ(f->bytes().size(), 9u);
       }},
      {"assets/ui/main/bg.png", "Texture",
       [](Object* o) {
         EXPECT_EQ(static_cast<Texture*>(o)->width(), 6);
         EXPECT_EQ(static_cast<Texture*>(o)->height(), 4);
       }},
      {"assets/ui/main/icon", "Sprite",
       [&](Object* o) {
         auto* s = static_cast<Sprite*>(o);
         // The sprite must point at the very object that loading the texture by name gives, not at
         // a second copy.
         EXPECT_EQ(s->texture.get(), b->LoadAsset<Texture>("assets/ui/main/bg.png"));
         EXPECT_FLOAT_EQ(s->rect.width, 2);
       }},
      {"assets/ui/main/panel.prefab", "Prefab",
       [](Object* o) { EXPECT_EQ(static_cast<Prefab*>(o)->json()["name"], "Panel"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Object* o = b->LoadAsset(c.name, c.type);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->GetTypeInfo()->name, c.type);
    EXPECT_EQ(o->name(), c.name);
    c.check(o);
    EXPECT_EQ(b->LoadAsset(c.name, c.type), o) << "a second load yields the same object";
  }
  EXPECT_EQ(b->LoadAsset<TextAsset>("assets/ui/main/hello.txt")->text(), "hello, bundle");
}

TEST_F(AssetBundleTest, NamesListMainAssetsInStoredOrder) {
  auto b = OpenUi();
  ASSERT_TRUE(b);
  std::vector<std::string> names;
  // The expected names come from the index's top-level entries, so a new asset there needs no
  // change here. Sprites inside an atlas are not listed, yet Contains finds them by their full
  // name.
  const nlohmann::json index = test::UiIndex();
  for (const auto& a : index["assets"]) names.push_back(a["name"]);
  EXPECT_EQ(b->GetAllAssetNames(), names);
  EXPECT_TRUE(b->Contains("assets/ui/main/atlas.png/ok"));
  EXPECT_FALSE(b->Contains("assets/ui/main/nothing.png"));
}

TEST_F(AssetBundleTest, AnAtlasComesWithItsSpritesInStoredOrder) {
  auto b = OpenUi();
  ASSERT_TRUE(b);
  // The texture comes first, followed by its sprites. The dynamic casts turn a wrong order into a
  // null that the assertion below catches.
  auto all = b->LoadAssetWithSubAssets("assets/ui/main/atlas.png");
  ASSERT_EQ(all.size(), 3u);
  auto* tex = dynamic_cast<Texture*>(all[0]);
  auto* ok = dynamic_cast<Sprite*>(all[1]);
  auto* cancel = dynamic_cast<Sprite*>(all[2]);
  ASSERT_TRUE(tex && ok && cancel);
  EXPECT_EQ(ok->name(), "assets/ui/main/atlas.png/ok");
  EXPECT_EQ(ok->texture.get(), tex);
  EXPECT_EQ(cancel->texture.get(), tex);
  EXPECT_FLOAT_EQ(ok->pivot.y, 1);
  EXPECT_FLOAT_EQ(ok->pixelsPerUnit, 50);
  EXPECT_FLOAT_EQ(cancel->rect.x, 4);
  EXPECT_FLOAT_EQ(cancel->pivot.x, 0.5f);
  EXPECT_FLOAT_EQ(cancel->border.x, 1);
  // By the atlas name as a Sprite: its first sprite; by its own name: itself.
  EXPECT_EQ(b->LoadAsset<Sprite>("assets/ui/main/atlas.png"), ok);
  EXPECT_EQ(b->LoadAsset<Sprite>("assets/ui/main/atlas.png/cancel"), cancel);
}

TEST_F(AssetBundleTest, AssetsAnswerToTheirFileNames) {
  auto b = OpenUi();
  ASSERT_TRUE(b);
  Texture* atlas = b->LoadAsset<Texture>("assets/ui/main/atlas.png");
  ASSERT_TRUE(atlas);
  // With or without extension, in any case; sprites by their own name.
  EXPECT_EQ(b->LoadAsset<Texture>("atlas"), atlas);
  EXPECT_EQ(b->LoadAsset<Texture>("Atlas.PNG"), atlas);
  // Asked for as a Sprite, the short name "atlas" gives the atlas's first sprite, just as the full
  // name does.
  EXPECT_EQ(b->LoadAsset<Sprite>("atlas"), b->LoadAsset<Sprite>("assets/ui/main/atlas.png/ok"));
  EXPECT_EQ(b->LoadAsset<Sprite>("cancel"), b->LoadAsset<Sprite>("assets/ui/main/atlas.png/cancel"));
  EXPECT_EQ(b->LoadAsset("hello", ""), b->LoadAsset("assets/ui/main/hello.txt", ""));
  EXPECT_TRUE(b->Contains("panel"));
  // "main" is a folder in the asset paths, and folders do not count as names.
  EXPECT_FALSE(b->Contains("main"));
  // A template names its assets exactly: a file name alone resolves nothing.
  EXPECT_EQ(AssetBundle::ResolveReference({{"asset", "cancel"}, {"type", "Sprite"}}), nullptr);
}

TEST_F(AssetBundleTest, UnloadAssetFreesOneAssetAndLoadsItAnew) {
  auto b = OpenUi();
  ASSERT_TRUE(b);
  // These references observe without keeping anything alive, so the checks below can see an asset
  // go.
  ObjectRef<Texture> atlas = b->LoadAsset<Texture>("atlas");
  ObjectRef<Sprite> ok = b->LoadAsset<Sprite>("ok");
  // Reading a pixel forces the decode, so that unloading has pixels to free.
  ASSERT_EQ(atlas->pixels()[2], 3);
  // A texture is treated differently from other assets: its decoded pixels go but the object
  // remains, because its sprites point to it. The text asset below is destroyed outright and the
  // next load makes a new object.
  EXPECT_TRUE(AssetBundle::UnloadAsset(atlas.get()));
  EXPECT_FALSE(atlas->isDecoded()) << "the pixels went";
  EXPECT_TRUE(ok) << "the object and its sprites stay";
  EXPECT_EQ(atlas->pixels()[2], 3) << "decoded again from the bundle";

  ObjectRef<TextAsset> text = b->LoadAsset<TextAsset>("hello");
  EXPECT_TRUE(AssetBundle::UnloadAsset(text.get()));
  EXPECT_FALSE(text);
  ASSERT_NE(b->LoadAsset<TextAsset>("hello"), nullptr);
  EXPECT_EQ(b->LoadAsset<TextAsset>("hello")->text(), "hello, bundle");

  // Refusal is reported by the return value. The sprite is still there afterwards, and so is the
  // scene object below, which also earns a log line.
  EXPECT_FALSE(AssetBundle::UnloadAsset(ok.get())) << "a sprite is part of its texture";
  SceneObject* go = SceneObject::Create("Go");
  EXPECT_FALSE(AssetBundle::UnloadAsset(go));
  EXPECT_TRUE(mConsole->Contains("UnloadAsset: Go is a scene object or a component, not an asset"));

  // Once the bundle is gone a texture keeps its pixels: nothing could reload them.
  b->Unload(false);
  EXPECT_FALSE(AssetBundle::UnloadAsset(atlas.get()));
  EXPECT_EQ(atlas->pixels()[2], 3);
}

TEST_F(AssetBundleTest, UnloadUnusedAssetsFreesKeptAssetsNothingReaches) {
  auto b = OpenUi();
  ASSERT_TRUE(b);
  // An ObjectRef held by a test does not count as a use: bg and text are freed below although
  // these variables still refer to them.
  ObjectRef<Sprite> cancel = b->LoadAsset<Sprite>("cancel");
  ObjectRef<Texture> bg = b->LoadAsset<Texture>("bg");
  ObjectRef<TextAsset> text = b->LoadAsset<TextAsset>("hello");
  Prefab* prefab = b->LoadAsset<Prefab>("panel");
  ASSERT_TRUE(prefab);
  ObjectRef<SceneObject> shown = prefab->Instantiate();  // its Image shows "cancel"
  EXPECT_EQ(AssetBundle::UnloadUnusedAssets(), 0u) << "assets of open bundles are the bundle's";
  b->Unload(false);
  // Counted after the unload, since assets enter the kept list at that point.
  const size_t kept = AssetBundle::KeptAssetCount();

  // The shown panel reaches its sprite and, through it, the atlas.
  EXPECT_EQ(AssetBundle::UnloadUnusedAssets(), kept - 3);
  EXPECT_TRUE(cancel);
  EXPECT_TRUE(cancel->texture);
  EXPECT_FALSE(bg);
  EXPECT_FALSE(text);
  EXPECT_EQ(AssetBundle::KeptAssetCount(), 3u);  // the atlas with both its sprites

  Destroy(shown.get());
  // A frame has to pass so that the panel is really gone before the next sweep looks for users of
  // the sprite.
  Step(1);
  AssetBundle::UnloadUnusedAssets();
  EXPECT_FALSE(cancel);
  EXPECT_EQ(AssetBundle::KeptAssetCount(), 0u);
}

TEST_F(AssetBundleTest, TexturePixelsDecodeOnFirstAccess) {
  auto b = OpenUi();
  ASSERT_TRUE(b);
  Texture* t = b->LoadAsset<Texture>("assets/ui/main/atlas.png");
  ASSERT_TRUE(t);
  // The size is known without decoding, so this check must leave isDecoded false. The first call
  // to pixels() then yields 8 * 4 * 4 = 128 bytes.
  EXPECT_EQ(t->width(), 8);
  EXPECT_FALSE(t->isDecoded());
  EXPECT_EQ(t->pixels().size(), 8u * 4 * 4);
  EXPECT_EQ(t->pixels()[2], 3) << "the atlas's own pixels";
}

TEST_F(AssetBundleTest, WrongTypeOrNameIsALoggedNull) {
  auto b = OpenUi();
  ASSERT_TRUE(b);
  // The three failures are told apart by their messages: right name with another type, no such
  // name, and a type the engine does not know. The last is reported as such even though the asset
  // exists.
  EXPECT_EQ(b->LoadAsset("assets/ui/main/hello.txt", "Texture"), nullptr);
  EXPECT_TRUE(mConsole->Contains("Bundle ui/main: asset assets/ui/main/hello.txt is a TextAsset, not a Texture"));
  EXPECT_EQ(b->LoadAsset("assets/ui/main/none", "Texture"), nullptr);
  EXPECT_TRUE(mConsole->Contains("Bundle ui/main has no asset assets/ui/main/none"));
  EXPECT_EQ(b->LoadAsset("assets/ui/main/hello.txt", "NoSuchType"), nullptr);
  EXPECT_TRUE(mConsole->Contains("Bundle ui/main: unknown asset type NoSuchType"));
  // With sub-assets there is no null to return; an unknown name gives an empty list.
  EXPECT_TRUE(b->LoadAssetWithSubAssets("assets/ui/main/none").empty());
}

TEST_F(AssetBundleTest, UnloadKeepingObjectsLeavesThemAliveUntilReleased) {
  auto b = OpenUi();
  ASSERT_TRUE(b);
  // Loading one sprite brings in the whole atlas. That is why four objects are kept below although
  // two were asked for.
  ObjectRef<Sprite> ok = b->LoadAsset<Sprite>("assets/ui/main/atlas.png/ok");
  ObjectRef<TextAsset> text = b->LoadAsset<TextAsset>("assets/ui/main/hello.txt");
  b->Unload(false);
  // The bundle leaves the list at Unload, while the AssetBundle object itself lives on and can
  // still be called.
  EXPECT_TRUE(AssetBundle::AllLoaded().empty());
  ASSERT_TRUE(ok);
  EXPECT_TRUE(ok->texture) << "a sprite loaded first brings its texture, which stays with it";
  EXPECT_EQ(text->text(), "hello, bundle");
  EXPECT_EQ(AssetBundle::KeptAssetCount(), 4u);  // text, atlas and its two sprites
  // This asset was not loaded before the unload, and it is too late now: the call logs and returns
  // null.
  EXPECT_EQ(b->LoadAsset("assets/ui/main/glow.mat", "Material"), nullptr);
  EXPECT_TRUE(mConsole->Contains("Bundle ui/main is unloaded; cannot load assets/ui/main/glow.mat"));
  // The kept objects no longer belong to the bundle, so destroying it does not touch them.
  // DestroyKeptAssets is what ends them.
  b.reset();
  EXPECT_TRUE(ok);
  AssetBundle::DestroyKeptAssets();
  EXPECT_FALSE(ok);
  EXPECT_FALSE(text);
  EXPECT_EQ(AssetBundle::KeptAssetCount(), 0u);
}

TEST_F(AssetBundleTest, UnloadDestroyingObjectsNullsEveryReference) {
  auto b = OpenUi();
  ASSERT_TRUE(b);
  ObjectRef<Texture> atlas = b->LoadAsset<Texture>("assets/ui/main/atlas.png");
  ObjectRef<Sprite> cancel = b->LoadAsset<Sprite>("assets/ui/main/atlas.png/cancel");
  Prefab* prefab = b->LoadAsset<Prefab>("assets/ui/main/panel.prefab");
  ASSERT_TRUE(prefab);
  // The template object is a scene object owned by the prefab, so it has to be watched separately
  // from the assets.
  ObjectRef<SceneObject> templateObject = prefab->templateObject();
  ASSERT_TRUE(templateObject);
  // Unlike Unload(false), this leaves nothing for the kept list.
  b->Unload(true);
  EXPECT_FALSE(atlas);
  EXPECT_FALSE(cancel);
  EXPECT_FALSE(templateObject) << "the template object goes with its prefab";
  EXPECT_EQ(AssetBundle::KeptAssetCount(), 0u);
  // Destroying the bundle object itself unloads everything too.
  auto again = OpenUi();
  ASSERT_TRUE(again);
  ObjectRef<TextAsset> text = again->LoadAsset<TextAsset>("assets/ui/main/hello.txt");
  again.reset();
  EXPECT_FALSE(text);
}

TEST_F(AssetBundleTest, ABundleNameLoadsOnce) {
  auto b = OpenUi();
  ASSERT_TRUE(b);
  std::string error;
  // The name inside the archive decides, not the path. The refusal leaves the open bundle as it
  // was.
  EXPECT_EQ(AssetBundle::LoadFromFile(Path("ui_main.ab"), &error), nullptr);
  EXPECT_EQ(error, "Bundle ui/main is already loaded");
  EXPECT_TRUE(mConsole->Contains(error));
  // Unloading gives the name free at once, even though b still exists.
  b->Unload(true);
  EXPECT_TRUE(AssetBundle::LoadFromFile(Path("ui_main.ab")));
}

// The open bundles and the kept assets are the engine's: the next engine
// starts with neither, and a bundle that outlived its engine still closes
// cleanly. With no engine, nothing outlives an unload.
TEST_F(AssetBundleTest, OpenAndKeptListsEndWithTheEngine) {
  auto b = OpenUi();
  ASSERT_TRUE(b);
  ObjectRef<TextAsset> text = b->LoadAsset<TextAsset>("hello");
  b->Unload(false);
  // The same name can be opened again because the first bundle is unloaded. This one is left open
  // on purpose to outlive its engine.
  auto open = OpenUi();
  ASSERT_TRUE(open);
  EXPECT_EQ(AssetBundle::KeptAssetCount(), 1u);
  ASSERT_TRUE(text);

  MakeEngine(TempOptions());
  EXPECT_FALSE(text) << "kept assets go with their engine";
  EXPECT_EQ(AssetBundle::KeptAssetCount(), 0u);
  EXPECT_TRUE(AssetBundle::AllLoaded().empty());
  EXPECT_EQ(AssetBundle::FindLoaded("ui/main"), nullptr);
  auto again = AssetBundle::LoadFromFile(Path("ui_main.ab"));
  EXPECT_TRUE(again) << "the bundle of the last engine does not hold the name";
  // Only the lists went with the engine; the old bundle can still read its archive and make
  // objects.
  ObjectRef<TextAsset> fromOld = open->LoadAsset<TextAsset>("hello");
  EXPECT_TRUE(fromOld) << "the old bundle is still open";
  // Although asked to keep its objects, the bundle destroys them, as it has no engine to hand them
  // to.
  open->Unload(false);
  EXPECT_FALSE(fromOld) << "on no engine's list, it keeps nothing";
  // Closing the old bundle must not take the new one off the list, though both carry the name
  // "ui/main".
  EXPECT_EQ(AssetBundle::AllLoaded(), std::vector<AssetBundle*>{again.get()});
  again.reset();

  // From here on there is no engine. Opening and loading still work, but Unload(false) destroys
  // the objects.
  mEngine.reset();
  auto alone = AssetBundle::LoadFromFile(Path("ui_main.ab"));
  ASSERT_TRUE(alone);
  ObjectRef<TextAsset> loose = alone->LoadAsset<TextAsset>("hello");
  ASSERT_TRUE(loose);
  alone->Unload(false);
  EXPECT_FALSE(loose);
}

TEST_F(AssetBundleTest, BrokenArchivesAndIndexesAreLoggedErrors) {
  using nlohmann::json;
  // Wraps the given assets in an index with a valid name, so that the assets alone can be the
  // cause of the error.
  auto withAssets = [](json assets) { return json{{"name", "b"}, {"assets", std::move(assets)}}; };
  // Each row writes an archive with one defect and gives the exact end of the message. The label
  // also serves as the file name, so it must be unique and valid in a path.
  struct Case {
    const char* label;
    std::function<void(const std::filesystem::path&)> write;
    std::string error;  // after "Bundle <path>"
  };
  const Case cases[] = {
      {"no index",
       [](auto& p) {
         // The first two rows use WriteZip, since WriteBundle takes the index as JSON and could
         // not leave it out or write it half finished.
         test::WriteZip(p, {{"x.txt", "x"}});
       },
       " has no bundle.json"},
      {"index not json",
       [](auto& p) {
         test::WriteZip(p, {{"bundle.json", "{\"name\": "}});
       },
       ": bad bundle.json: not JSON"},
      {"no name",
       [](auto& p) {
         test::WriteBundle(p, json{{"assets", json::array()}}, {});
       },
       ": bad bundle.json: \"name\" must be a string"},
      {"assets not array",
       [](auto& p) {
         test::WriteBundle(p, json{{"name", "b"}, {"assets", 3}}, {});
       },
       ": bad bundle.json: \"assets\" must be an array"},
      {"unknown type",
       [&](auto& p) {
         test::WriteBundle(p, withAssets({{{"name", "a"}, {"type", "Mesh"}, {"entry", "a"}}}), {});
       },
       ": bad bundle.json: asset a has unknown type Mesh"},
      {"missing entry name",
       [&](auto& p) {
         test::WriteBundle(p, withAssets({{{"name", "a"}, {"type", "TextAsset"}}}), {});
       },
       ": bad bundle.json: asset a needs an \"entry\""},
      {"twice",
       [&](auto& p) {
         // A material needs no entry, so neither item is wrong by itself and the repeated name is
         // what fails.
         test::WriteBundle(
             p, withAssets({{{"name", "m"}, {"type", "Material"}}, {{"name", "m"}, {"type", "Material"}}}), {});
       },
       ": bad bundle.json: asset m is listed twice"},
      {"sub not a sprite",
       [&](auto& p) {
         // The texture is well formed; its sub-asset has a type that exists but is not allowed in
         // that place.
         test::WriteBundle(p,
                           withAssets({{{"name", "t"},
                                        {"type", "Texture"},
                                        {"entry", "t"},
                                        {"sub", {{{"name", "s"}, {"type", "Material"}}}}}}),
                           {});
       },
       ": bad bundle.json: sub-asset s must be a Sprite"},
      {"sprite without texture",
       [&](auto& p) {
         test::WriteBundle(p, withAssets({{{"name", "s"}, {"type", "Sprite"}}}), {});
       },
       ": bad bundle.json: sprite s needs a \"texture\""},
      {"bad rect",
       [&](auto& p) {
         test::WriteBundle(p, withAssets({{{"name", "s"}, {"type", "Sprite"}, {"texture", "t"}, {"rect", {1, 2}}}}),
                           {});
       },
       ": bad bundle.json: s: \"rect\" must be [x, y, w, h]"},
      {"bad float",
       [&](auto& p) {
         test::WriteBundle(
             p, withAssets({{{"name", "m"}, {"type", "Material"}, {"meta", {{"floats", {{"k", "high"}}}}}}}), {});
       },
       ": bad bundle.json: m: float k must be a number"},
      {"font size beyond an int",
       [&](auto& p) {
         // 4294967320 is 2^32 + 24. Cut down to 32 bits it would pass as a size of 24, so the
         // range has to be checked before the value is narrowed. The entry is present, which
         // leaves the size as the one defect.
         test::WriteBundle(
             p, withAssets({{{"name", "f"}, {"type", "Font"}, {"entry", "f"}, {"meta", {{"size", 4294967320ll}}}}}),
             {{"f", "x"}});
       },
       ": bad bundle.json: f: \"size\" must be an integer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto path = mDir.path() / (std::string(c.label) + ".ab");
    c.write(path);
    std::string error;
    // A defect in the index fails the opening itself, before any asset is requested. The same text
    // goes to the caller's string and to the console.
    EXPECT_EQ(AssetBundle::LoadFromFile(path, &error), nullptr);
    EXPECT_EQ(error, "Bundle " + path.string() + c.error);
    EXPECT_TRUE(mConsole->Contains(error));
  }
  // Not an archive at all, and no file at all.
  const auto junk = mDir.path() / "junk.ab";
  ASSERT_TRUE(files::WriteAtomic(junk, std::string(300, 'z')));
  std::string error;
  EXPECT_EQ(AssetBundle::LoadFromFile(junk, &error), nullptr);
  // Comparing rfind at position 0 with 0 tests for a prefix. What follows the colon is the reason
  // for the failure and is printed if the check fails.
  EXPECT_EQ(error.rfind("Cannot open bundle " + junk.string() + ": ", 0), 0u) << error;
  EXPECT_EQ(AssetBundle::LoadFromFile(mDir.path() / "absent.ab", &error), nullptr);
  EXPECT_EQ(error.rfind("Cannot open bundle ", 0), 0u) << error;
  // None of the failed attempts may leave a bundle behind in the list.
  EXPECT_TRUE(AssetBundle::AllLoaded().empty());
}

TEST_F(AssetBundleTest, MissingOrBadPayloadsFailTheirAssetOnly) {
  using nlohmann::json;
  // The index is valid, so the bundle opens. Payloads are looked at when an asset is loaded, and
  // gone.txt has no entry in the archive at all.
  json index = {{"name", "partial"},
                {"assets",
                 {{{"name", "gone.txt"}, {"type", "TextAsset"}, {"entry", "gone.txt"}},
                  {{"name", "bad.png"}, {"type", "Texture"}, {"entry", "bad.png"}},
                  {{"name", "bad.prefab"}, {"type", "Prefab"}, {"entry", "bad.prefab"}},
                  {{"name", "fine.txt"}, {"type", "TextAsset"}, {"entry", "fine.txt"}}}}};
  test::WriteBundle(mDir.path() / "partial.ab", index,
                    {{"bad.png", "not a png", true}, {"bad.prefab", "[1, 2"}, {"fine.txt", "fine"}});
  auto b = AssetBundle::LoadFromFile(mDir.path() / "partial.ab");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->LoadAsset("gone.txt", "TextAsset"), nullptr);
  EXPECT_TRUE(mConsole->Contains("Bundle partial: asset gone.txt has no entry gone.txt"));
  // Pixels are decoded late, but data that is no image already fails the load, so no Texture
  // without a size comes out.
  EXPECT_EQ(b->LoadAsset("bad.png", "Texture"), nullptr);
  EXPECT_TRUE(mConsole->Contains("Texture bad.png: not a PNG or JPEG image"));
  EXPECT_EQ(b->LoadAsset("bad.prefab", "Prefab"), nullptr);
  EXPECT_TRUE(mConsole->Contains("Bundle partial: Prefab bad.prefab is not a JSON object"));
  // The earlier failures do not affect the bundle: a sound asset still loads after them.
  ASSERT_TRUE(b->LoadAsset<TextAsset>("fine.txt"));
  EXPECT_EQ(b->LoadAsset<TextAsset>("fine.txt")->text(), "fine");
}

}  // namespace
}  // namespace skiff
