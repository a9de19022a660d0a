/*
 * Checks a fog laid over a UI image and wiped away by brush strokes. Init copies the image's
 * sprite into a working texture and makes the image show that copy. SetPixel then lowers alpha
 * around a point given in canvas units from the image's centre, and GetPixelAlpha reads it back
 * through the same mapping. GetPixels and SetPixels carry the whole state out and in, so a stroke
 * can be undone. Before Init, strokes change nothing and reads give 1.
 */
#include "shell/world/UIFogImage.h"

#include <climits>

#include "tests/shell/world/PixelMaskFixture.h"

namespace skiff::shell {
namespace {

class UIFogImageTest : public test::PixelMaskTest {
 protected:
  // A fog of w x h texture pixels shown at one canvas unit a pixel.
  UIFogImage* MakeFog(int w = 100, int h = 100) {
    Image* image = MakeImage("Fog", {static_cast<float>(w), static_cast<float>(h)}, MakeSprite(MakeTexture(w, h)));
    return image->gameObject()->AddComponent<UIFogImage>();
  }
};

TEST_F(UIFogImageTest, AStrokeClearsTheCentreGradesTheRimAndASecondChangesNothing) {
  UIFogImage* fog = MakeFog();
  fog->Init();
  ASSERT_NE(fog->workingTexture(), nullptr);
  EXPECT_EQ(fog->scale(), (Vector2{1, 1}));
  EXPECT_EQ(fog->gameObject()->GetComponent<Image>()->sprite.get()->texture.get(), fog->workingTexture());
  // Forget uploads made during setup, so that the counts below belong to the strokes alone.
  Device().ClearRowUploads();

  fog->SetPixel({0, 0});  // the centre: texture pixel (50, 50)
  // Alpha rises linearly from 0 at 15 pixels to 1 at 40: at 20 it is (20 - 15) / (40 - 15) = 0.2,
  // at 39 it is 24 / 25 = 0.96.
  const struct {
    float dx;
    float alpha;
  } rim[] = {{0, 0}, {10, 0}, {20, 0.2f}, {35, 0.8f}, {39, 0.96f}, {40, 1}, {-39, 0.96f}, {-40, 1}};
  for (const auto& p : rim) {
    SCOPED_TRACE(p.dx);
    // Half an 8-bit step is the most that rounding to a stored channel can add.
    EXPECT_NEAR(fog->GetPixelAlpha({p.dx, 0}), p.alpha, 0.5 / 255);
  }
  EXPECT_NEAR(AlphaAt(fog->workingTexture(), 50, 89), 0.96f, 0.5 / 255);
  EXPECT_EQ(AlphaAt(fog->workingTexture(), 50, 90), 1);
  EXPECT_EQ(fog->GetPixelAlpha({-45, -45}), 1);
  // One upload of the rows it changed: offsets -39 to 39 (at +-40 only the
  // rim pixel, which keeps its alpha).
  ASSERT_EQ(Device().rowUploads().size(), 1u);
  // The stroke is centred on row 50, so the first changed row is 50 - 39 = 11 and the count is 39
  // + 1 + 39 = 79.
  EXPECT_EQ(Device().rowUploads()[0].firstRow, 11);
  EXPECT_EQ(Device().rowUploads()[0].rowCount, 79);

  const std::vector<Color> after = fog->GetPixels();
  // The same stroke again finds no alpha to lower, so it must not upload anything: the count stays
  // at 1.
  fog->SetPixel({0, 0});
  EXPECT_EQ(Device().rowUploads().size(), 1u);
  EXPECT_EQ(fog->GetPixels(), after);
}

TEST_F(UIFogImageTest, BrushesStayInsideTheTextureWhateverTheirSize) {
  struct Case {
    const char* what;
    int radius, alpha;
    Vector2 at;
    int clearX, clearY;  // a pixel that must be clear
    int keepX, keepY;    // and one that must be opaque
  };
  // A point maps to itself plus (50, 50): {-60, 55} lands on (-10, 105), off the texture, yet
  // pixel (0, 99) is about 11.7 away and so within the radius of 15. INT_MAX squared overflows an
  // int and 1e30 does not fit in one, so the brush bounds must not be computed in plain int. With
  // both values 0 even the centre pixel stays opaque.
  const Case cases[] = {
      {"corner", 15, 40, {-50, -50}, 0, 0, 45, 45},
      {"past the corner", 15, 40, {-60, 55}, 0, 99, 30, 50},
      {"hard edge", 10, 10, {0, 0}, 56, 57, 56, 58},  // 9.2 from the centre cleared, 10 kept
      {"largest brush", INT_MAX, INT_MAX, {0, 0}, 99, 0, -1, -1},
      {"far away", 15, 40, {1e30f, -1e30f}, -1, -1, 99, 0},
      {"no soft edge or brush", 0, 0, {0, 0}, -1, -1, 50, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UIFogImage* fog = MakeFog();
    fog->radius = c.radius;
    fog->alpha = c.alpha;
    fog->Init();
    fog->SetPixel(c.at);
    const Texture* t = fog->workingTexture();
    EXPECT_EQ(t->width(), 100);
    // A negative coordinate means the case has no such pixel to check.
    if (c.clearX >= 0) {
      EXPECT_EQ(AlphaAt(t, c.clearX, c.clearY), 0);
    }
    if (c.keepX >= 0) {
      EXPECT_EQ(AlphaAt(t, c.keepX, c.keepY), 1);
    }
    if (c.radius == INT_MAX) {
      for (const Color& px : t->GetPixels()) ASSERT_EQ(px.a, 0);
    }
  }
}

TEST_F(UIFogImageTest, AnAtlasSpriteIsCopiedAndBrushedOverItsOwnRectangle) {
  // Left half red, right half green; the sprite is the green half.
  Texture* atlas = MakeTexture(200, 100, {1, 0, 0, 1});
  for (int y = 0; y < 100; ++y)
    for (int x = 100; x < 200; ++x) atlas->SetPixel(x, y, {0, 1, 0, 1});
  Image* image = MakeImage("Fog", {200, 200}, MakeSprite(atlas, {100, 0, 100, 100}));
  auto* fog = image->gameObject()->AddComponent<UIFogImage>();
  fog->Init();
  const Texture* t = fog->workingTexture();
  ASSERT_EQ(t->width(), 100);
  ASSERT_EQ(t->height(), 100);
  EXPECT_EQ(t->GetPixel(0, 0), (Color{0, 1, 0, 1}));
  // The working texture holds the sprite's rectangle alone, so the new sprite spans all of it.
  EXPECT_EQ(image->sprite.get()->uv(), (Rect{0, 0, 1, 1}));
  EXPECT_EQ(fog->scale(), (Vector2{2, 2}));  // 200 canvas units over 100 pixels

  fog->SetPixel({-60, 40});  // (-30, 20) pixels from the centre: (20, 70)
  EXPECT_EQ(AlphaAt(t, 20, 70), 0);
  EXPECT_EQ(fog->GetPixelAlpha({-60, 40}), 0);
  EXPECT_EQ(AlphaAt(atlas, 120, 70), 1);  // the source is left alone
  // Off the texture reads the nearest edge pixel.
  EXPECT_EQ(fog->GetPixelAlpha({-1000, 40}), AlphaAt(t, 0, 70));
}

TEST_F(UIFogImageTest, SavedPixelsAndInitRestoreAStateAndBadInputChangesNothing) {
  UIFogImage* fog = MakeFog(64, 32);
  EXPECT_EQ(fog->GetPixelAlpha({0, 0}), 1);  // before Init
  fog->SetPixel({0, 0});
  EXPECT_TRUE(fog->GetPixels().empty());
  fog->Init();
  fog->SetPixel({-20, 0});
  const std::vector<Color> saved = fog->GetPixels();
  ASSERT_EQ(saved.size(), 64u * 32u);
  // This stroke is 40 pixels from the first, just where that one's rim ends, so the saved state
  // has alpha 1 here and a restore is plain to see.
  fog->SetPixel({20, 0});
  EXPECT_EQ(fog->GetPixelAlpha({20, 0}), 0);

  fog->SetPixels(std::vector<Color>(10, Color{1, 1, 1, 1}));  // wrong count
  EXPECT_EQ(fog->GetPixelAlpha({20, 0}), 0);
  fog->SetPixels(saved);
  EXPECT_EQ(fog->GetPixels(), saved);
  EXPECT_EQ(fog->GetPixelAlpha({20, 0}), 1);
  EXPECT_EQ(fog->GetPixelAlpha({-20, 0}), 0);

  // The image now shows the brushed copy, so Init cannot start from what is on display.
  fog->Init();  // the unbroken fog again
  EXPECT_EQ(fog->GetPixelAlpha({-20, 0}), 1);

  // An image of zero size maps nothing: no change, and 1 read back.
  fog->gameObject()->rectTransform()->setSizeDelta({0, 0});
  fog->Init();
  EXPECT_EQ(fog->scale(), (Vector2{0, 0}));
  fog->SetPixel({0, 0});
  for (const Color& px : fog->GetPixels()) ASSERT_EQ(px.a, 1);
  EXPECT_EQ(fog->GetPixelAlpha({0, 0}), 1);
}

TEST_F(UIFogImageTest, MissingPartsWarnOnceAndDestroyGivesTheImageItsSpriteBack) {
  SceneObject* bare = SceneObject::Create("Bare", mCanvas->transform(), true);
  auto* lost = bare->AddComponent<UIFogImage>();
  lost->Init();
  lost->Init();
  lost->SetPixel({0, 0});
  EXPECT_EQ(mConsole->Count("UIFogImage Bare: no Image on the object"), 1);

  Image* blank = MakeImage("Blank", {10, 10}, nullptr);
  auto* empty = blank->gameObject()->AddComponent<UIFogImage>();
  empty->Init();
  empty->Init();
  EXPECT_EQ(mConsole->Count("UIFogImage Blank: no readable sprite to make the fog from"), 1);
  EXPECT_EQ(empty->GetPixelAlpha({0, 0}), 1);

  UIFogImage* fog = MakeFog();
  Image* image = fog->gameObject()->GetComponent<Image>();
  // Taken before Init, which swaps the image's sprite.
  Sprite* source = image->sprite.get();
  fog->Init();
  // The reference reads null once the texture is destroyed, which shows that the working copy goes
  // with the component.
  const ObjectRef<Texture> working(fog->workingTexture());
  DestroyImmediate(fog);
  EXPECT_EQ(image->sprite.get(), source);
  EXPECT_EQ(working.get(), nullptr);
}

TEST_F(UIFogImageTest, ScriptsBrushAndReadTheFog) {
  UIFogImage* fog = MakeFog();
  // The results are globals so that Eval can read them after the chunk has ended. The first brush
  // reaches 10 pixels, so the saved state is still opaque at 30 and side returns to 1.
  ASSERT_TRUE(Run(R"(
    local fog = SceneObject.Find("Fog"):GetComponent("UIFogImage")
    fog.radius = 5
    fog.alpha = 10
    fog:Init()
    fog:SetPixel(Vector2(0, 0))
    saved = fog:GetPixels()
    fog:SetPixel(Vector2(30, 0))
    fog:SetPixels(saved)
    centre = fog:GetPixelAlpha(Vector2(0, 0))
    side = fog:GetPixelAlpha(Vector2(30, 0))
    count = #saved
  )")) << mConsole->Dump();
  EXPECT_EQ(fog->radius, 5);
  EXPECT_EQ(Eval("centre"), "0");
  EXPECT_EQ(Eval("side"), "1");
  EXPECT_EQ(Eval("count"), "10000");
}

}  // namespace
}  // namespace skiff::shell
