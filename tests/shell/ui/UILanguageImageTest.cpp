/*
 * Tests an image widget that loads a sprite by module, name and language when it starts and
 * resizes its rect to the picture. The shipped languages have pictures of different sizes, so
 * sizeDelta tells which one was loaded. Language is set before Step because that is when the
 * lookup happens; Localised only fills in the fields.
 */
#include "shell/ui/UILanguageImage.h"

#include <gtest/gtest.h>

#include "engine/core/RectTransform.h"
#include "engine/ui/Image.h"
#include "tests/support/LanguageFixture.h"

namespace skiff::shell {
namespace {

using UILanguageImageTest = test::LanguageTest;

// An image under a fresh object, 50 by 50, with the widget set to `module`
// and `sprite`.
Image* Localised(const std::string& module, const std::string& sprite) {
  SceneObject* go = SceneObject::Create("Title", nullptr, true);
  // No shipped picture is 50 by 50, so this size afterwards means the widget did not resize.
  go->GetComponent<RectTransform>()->setSizeDelta({50, 50});
  Image* image = go->AddComponent<Image>();
  auto* widget = go->AddComponent<UILanguageImage>();
  widget->module = module;
  widget->sprite = sprite;
  return image;
}

Vector2 SizeOf(Image* image) { return image->gameObject()->GetComponent<RectTransform>()->sizeDelta(); }

TEST_F(UILanguageImageTest, ShowsThePictureOfTheLanguageInUseOrTheEnglishOne) {
  ShipPictures({"zh", "en", "de"});  // 2x1, 4x2, 6x3
  struct Case {
    bool multi;
    const char* code;
    Vector2 size;
  } cases[] = {
      {true, "de", {6, 3}},   // its own picture
      {true, "fr", {4, 2}},   // none in French: the English one
      {true, "ja", {4, 2}},   // a code outside the table, too
      {false, "de", {2, 1}},  // localisation off: always "zh"
      {true, "zh", {2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code + std::string(c.multi ? " on" : " off"));
    Language(c.multi, c.code);
    Image* image = Localised("shop", "title");
    Step();
    ASSERT_NE(image->sprite.get(), nullptr);
    EXPECT_EQ(SizeOf(image), c.size);
  }
  // Loading went through the asset manager: one open bundle, one reference.
  EXPECT_EQ(mAssets->ReferenceOf("sprites_shop.ab"), 1);
}

TEST_F(UILanguageImageTest, APictureInNeitherLanguageClearsTheSpriteAndKeepsTheSize) {
  ShipPictures({"zh"});
  Language(true, "de");
  Image* image = Localised("shop", "title");
  // Starts with a picture so that the null below is the widget's doing and not the initial state.
  image->sprite = mAssets->LoadSprite("Sprites/shop/title_zh.png");
  Step();
  EXPECT_EQ(image->sprite.get(), nullptr);
  EXPECT_EQ(SizeOf(image), Vector2(50, 50));
  EXPECT_TRUE(mConsole->Contains("Load Asset 'Sprites/shop/title_de.png' Failed!!"));
  EXPECT_TRUE(mConsole->Contains("Load Asset 'Sprites/shop/title_en.png' Failed!!"));
}

TEST_F(UILanguageImageTest, WithoutAnImageOrANameNothingIsLoadedOrResized) {
  ShipPictures({"zh", "en"});
  Sprite* placeholder = mAssets->LoadSprite("Sprites/shop/title_en.png");
  ASSERT_NE(placeholder, nullptr);
  // Drops whatever loading the placeholder logged, so the empty dump at the end speaks for the
  // widgets alone.
  mConsole->Clear();
  Image* noSprite = Localised("shop", "");
  Image* noModule = Localised("", "title");
  noSprite->sprite = noModule->sprite = placeholder;
  // Has both names but no Image to show the result on, and must stay silent too.
  auto* bare = SceneObject::Create("Bare", nullptr, true)->AddComponent<UILanguageImage>();
  bare->module = "shop";
  bare->sprite = "title";
  Step();
  for (Image* image : {noSprite, noModule}) {
    EXPECT_EQ(image->sprite.get(), placeholder);
    EXPECT_EQ(SizeOf(image), Vector2(50, 50));
  }
  EXPECT_EQ(mConsole->Dump(), "");
}

TEST_F(UILanguageImageTest, WithoutAnAssetManagerThePictureStays) {
  AppFacade::Instance()->RemoveManager<AssetManager>();
  Language(true, "de");
  // Built by hand, as the manager that would load a sprite is gone. Unlike a failed load, which
  // clears the sprite, a missing manager leaves it alone.
  Texture texture(8, 8);
  Sprite placeholder(&texture);
  Image* image = Localised("shop", "title");
  image->sprite = &placeholder;
  Step();
  EXPECT_EQ(image->sprite.get(), &placeholder);
  EXPECT_EQ(SizeOf(image), Vector2(50, 50));
}

}  // namespace
}  // namespace skiff::shell
