/*
 * Tests a raw-image widget whose texture depends on the language, built from template data so that
 * the mapping of template keys onto fields is covered as well. The widget looks its texture up on
 * the first Step, and the differing picture sizes tell which language was taken.
 */
#include "shell/ui/UILanguageTexture.h"

#include <gtest/gtest.h>

#include "engine/core/RectTransform.h"
#include "engine/core/Template.h"
#include "engine/ui/RawImage.h"
#include "tests/support/LanguageFixture.h"

namespace skiff::shell {
namespace {

using UILanguageTextureTest = test::LanguageTest;

// A raw image of 50 by 50 with the widget, from a template as a screen's
// asset data gives it.
RawImage* Localised(const std::string& folder, const std::string& name) {
  // nlohmann::json turns a brace list into an object when every element is a pair starting with a
  // string. That is why the one-key RawImage entry needs double braces, while {50, 50} stays an
  // array.
  const nlohmann::json node = {{"name", "Banner"},
                               {"components",
                                {{{"component", "RectTransform"}, {"sizeDelta", {50, 50}}},
                                 {{"component", "RawImage"}},
                                 {{"component", "UILanguageTexture"}, {"folder", folder}, {"name", name}}}}};
  std::string error;
  SceneObject* go = InstantiateTemplate(node, nullptr, &error);
  EXPECT_NE(go, nullptr) << error;
  return go ? go->GetComponent<RawImage>() : nullptr;
}

Vector2 SizeOf(RawImage* image) { return image->gameObject()->GetComponent<RectTransform>()->sizeDelta(); }

TEST_F(UILanguageTextureTest, ShowsTheTextureOfTheLanguageInUseOrTheEnglishOne) {
  ShipPictures({"zh", "en", "hk"});  // 2x1, 4x2, 6x3
  struct Case {
    bool multi;
    const char* code;
    Vector2 size;
  } cases[] = {{true, "hk", {6, 3}}, {true, "tr", {4, 2}}, {false, "hk", {2, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code + std::string(c.multi ? " on" : " off"));
    Language(c.multi, c.code);
    RawImage* image = Localised("shop", "title");
    ASSERT_NE(image, nullptr);
    // The template key is "name" but the field is textureName.
    EXPECT_EQ(image->gameObject()->GetComponent<UILanguageTexture>()->textureName, "title");
    Step();
    ASSERT_NE(image->texture.get(), nullptr);
    EXPECT_EQ(SizeOf(image), c.size);
  }
}

TEST_F(UILanguageTextureTest, NeitherPictureClearsTheTextureAndNoNameDoesNothing) {
  ShipPictures({"zh"});
  Language(true, "fr");
  Texture* placeholder = mAssets->LoadTexture("Textures/shop/title_zh.png");
  ASSERT_NE(placeholder, nullptr);
  RawImage* missing = Localised("shop", "title");
  RawImage* unnamed = Localised("shop", "");
  // Both begin with the same texture, so a cleared one and an untouched one can be told apart.
  missing->texture = unnamed->texture = placeholder;
  Step();
  EXPECT_EQ(missing->texture.get(), nullptr);
  EXPECT_EQ(SizeOf(missing), Vector2(50, 50));
  EXPECT_EQ(unnamed->texture.get(), placeholder);
  EXPECT_EQ(SizeOf(unnamed), Vector2(50, 50));
}

}  // namespace
}  // namespace skiff::shell
