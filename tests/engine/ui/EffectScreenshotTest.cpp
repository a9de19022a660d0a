// Outline, shadow and the hollow shader as the software renderer draws
// them, against reference images in tests/fixtures/screenshots.
#include <fstream>
#include <memory>

#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Text.h"
#include "tests/support/Screenshot.h"

namespace skiff {
namespace {

// Puts a canvas on a 160 x 120 screen and loads the font if it can. A missing font is no failure
// here: the pointer stays null, the text test skips itself, and the hollow mask test, which has no
// text, still runs.
class EffectScreenshotTest : public test::ScreenshotTest {
 protected:
  void SetUp() override {
    ScreenshotTest::SetUp();
    SetScreen(160, 120);
    canvas = SceneObject::Create("Canvas", nullptr, true);
    canvas->AddComponent<Canvas>();
    std::ifstream in("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", std::ios::binary | std::ios::ate);
    if (!in) return;
    std::vector<uint8_t> bytes(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    font = std::make_unique<Font>(std::move(bytes), "cjk", 0);
  }
  SceneObject* Place(const std::string& name, Rect r) {
    SceneObject* o = SceneObject::Create(name, canvas->transform(), true);
    RectTransform* rt = o->rectTransform();
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({0, 0});
    rt->setPivot({0, 0});
    // With the anchors and the pivot at the bottom-left, the anchored position is simply the
    // rectangle's lower corner in pixels.
    rt->setAnchoredPosition(r.min());
    rt->setSizeDelta(r.size());
    return o;
  }
  Text* Label(const std::string& s, Rect r) {
    auto* t = Place("Label", r)->AddComponent<Text>();
    t->font = font.get();
    t->text = s;
    t->alignment = TextAnchor::MiddleCenter;
    t->fontSize = 28;
    t->color = {1, 1, 1, 1};
    return t;
  }
  SceneObject* canvas = nullptr;
  std::unique_ptr<Font> font;
};

TEST_F(EffectScreenshotTest, OutlineAndShadowOnText) {
  if (!font) GTEST_SKIP() << "no CJK font: tools/bootstrap installs fonts-wqy-microhei";
  struct Case {
    const char* name;
    bool outline;
  };
  for (const Case c : {Case{"ui_effect_outline", true}, Case{"ui_effect_shadow", false}}) {
    Text* t = Label("Skiff", {0, 0, 160, 120});
    // Both effects are handled through a Shadow pointer, so one set of lines can give them the
    // same colour and distance.
    Shadow* e = c.outline ? t->gameObject()->AddComponent<Outline>() : t->gameObject()->AddComponent<Shadow>();
    e->effectColor = {1, 0, 0, 1};
    e->effectDistance = {2, -2};
    EXPECT_TRUE(test::MatchesReference(Shot(), c.name));
    // The label goes, and a frame passes, before the next case; otherwise both texts would be in
    // the second picture.
    Engine::Instance()->Destroy(t->gameObject());
    Step();
  }
}

TEST_F(EffectScreenshotTest, HollowMaskDimsAllButItsHole) {
  // Created before the mask, so it is drawn beneath it.
  Place("bg", {0, 0, 160, 120})->AddComponent<Image>()->color = {0, 0.6f, 0, 1};
  Image* mask = Place("mask", {0, 0, 160, 120})->AddComponent<Image>();
  mask->color = {0, 0, 0, 0.75f};
  Material mat;
  mat.shader = Graphic::kHollowShader;
  mat.SetFloat("_centerX", 0.25f);  // a 40 x 30 hole centred at (40, 60)
  mat.SetFloat("_centerY", 0.5f);
  // The size is half the hole's extent as a fraction of the mask: 20 of 160 pixels to each side
  // makes it 40 wide.
  mat.SetFloat("_sizeX", 20.0f / 160);
  mat.SetFloat("_sizeY", 15.0f / 120);
  // The mask holds only a pointer to this local material, so the material has to live through the
  // shot.
  mask->material = &mat;
  const FrameImage& img = Shot();
  EXPECT_TRUE(test::MatchesReference(img, "ui_hollow_mask"));
  // Inside the hole the green shows as it is; outside it is dimmed.
  EXPECT_EQ(img.At(40, 120 - 1 - 60) >> 8, 0x009900u);
  // The shift picks out the green byte. Full green is 99 in hexadecimal; under a black mask of
  // 0.75 alpha about a quarter is left, near 26, well below the limit of 50.
  EXPECT_LT((img.At(100, 120 - 1 - 60) >> 16) & 0xff, 0x50u);
}

}  // namespace
}  // namespace skiff
