#include "shell/world/UIScrapeImage.h"

#include <memory>

#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "tests/shell/world/PixelMaskFixture.h"

namespace skiff::shell {
namespace {

class UIScrapeImageTest : public test::PixelMaskTest {
 protected:
  // A w x h card centred at (400, 300) on the screen, one canvas unit a
  // texture pixel, started.
  UIScrapeImage* MakeCard(int w = 200, int h = 100, int pad = 10, float percent = 1) {
    Image* image = MakeImage("Card", {static_cast<float>(w), static_cast<float>(h)}, MakeSprite(MakeTexture(w, h)));
    auto* card = image->gameObject()->AddComponent<UIScrapeImage>();
    card->padding = {pad, pad, pad, pad};
    card->percent = percent;
    Step();  // starts it
    return card;
  }
  InputSystem& In() { return Engine::Instance()->System<InputSystem>(); }
  static int ClearPixels(const Texture* t) {
    int n = 0;
    for (const Color& c : t->GetPixels()) n += c.a == 0;
    return n;
  }
};

TEST_F(UIScrapeImageTest, TheCardFinishesInTheFrameThatReachesItsShareAndThenStops) {
  UIScrapeImage* card = MakeCard(200, 100, 10, 0.5f);
  EXPECT_EQ(card->interaction(), (Rect{10, 10, 180, 80}));
  EXPECT_EQ(card->totalPixels(), 14400);
  int starts = 0, finishes = 0;
  int64_t countedBeforeFinish = -1, countedAtFinish = -1;
  card->onStart = [&] { ++starts; };
  card->onFinish = [&] {
    ++finishes;
    countedAtFinish = card->changedPixels();
  };

  // Screen (300, 250) is texture pixel (0, 0) of the card.
  In().Press({320, 270});
  Step();
  EXPECT_EQ(starts, 1);
  EXPECT_TRUE(card->isDown());
  for (int y = 20; y <= 80 && finishes == 0; y += 15)
    for (int x = 20; x <= 180 && finishes == 0; x += 4) {
      countedBeforeFinish = card->changedPixels();
      In().Move({300.0f + x, 250.0f + y});
      Step();
    }
  ASSERT_EQ(finishes, 1);
  EXPECT_LT(countedBeforeFinish, 7200);
  EXPECT_GE(countedAtFinish, 7200);
  EXPECT_FALSE(card->enabled());

  // Finished: the held pointer clears nothing more.
  const int clear = ClearPixels(card->workingTexture());
  In().Move({300 + 100, 250 + 90});
  Step(3);
  EXPECT_EQ(ClearPixels(card->workingTexture()), clear);
  EXPECT_EQ(finishes, 1);

  // Reset: the full cover, enabled, not down; the next press starts again.
  card->Reset();
  EXPECT_TRUE(card->enabled());
  EXPECT_FALSE(card->isDown());
  EXPECT_EQ(card->changedPixels(), 0);
  EXPECT_EQ(ClearPixels(card->workingTexture()), 0);
  In().Release({400, 340});
  In().Press({400, 300}, Time::frameCount() + 2);
  Step(2);
  EXPECT_EQ(starts, 2);
  In().Release({400, 300});
  Step();
  EXPECT_FALSE(card->isDown());
}

TEST_F(UIScrapeImageTest, OnlyStrokesCentredInTheCountedAreaCountAndThoseCountAllTheyClear) {
  UIScrapeImage* card = MakeCard(200, 100, 10);
  Texture* t = card->workingTexture();
  card->Brush(5, 50);  // left of the area: clears, counts nothing
  EXPECT_EQ(AlphaAt(t, 5, 50), 0);
  EXPECT_EQ(card->changedPixels(), 0);
  const int before = ClearPixels(t);
  card->Brush(10, 50);  // on the area's edge (bounds count): pixels left of it too
  EXPECT_EQ(card->changedPixels(), ClearPixels(t) - before);
  EXPECT_GT(card->changedPixels(), 0);
  // Pixels already clear are not counted again.
  const int64_t counted = card->changedPixels();
  card->Brush(10, 50);
  EXPECT_EQ(card->changedPixels(), counted);
  // A brush over the corner stays on the texture.
  card->radius = 1 << 30;
  card->Brush(-5, 200);
  EXPECT_EQ(ClearPixels(t), 200 * 100);
}

TEST_F(UIScrapeImageTest, ResetClampsThePercentAndTheCountedArea) {
  struct Case {
    float percent;
    RectOffset padding;
    float kept;
    Rect area;
  };
  const Case cases[] = {
      {1.5f, {10, 10, 10, 10}, 1, {10, 10, 180, 80}},
      {0.3f, {10, 20, 30, 5}, 0.3f, {10, 5, 170, 65}},  // rows run from the bottom
      {1, {150, 150, 0, 0}, 1, {150, 0, 0, 100}},
      {1, {-5, 0, -5, 0}, 1, {0, 0, 200, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    UIScrapeImage* card = MakeCard(200, 100, 0, c.percent);
    card->padding = c.padding;
    card->Reset();
    EXPECT_EQ(card->percent, c.kept);
    EXPECT_EQ(card->interaction(), c.area);
    EXPECT_EQ(card->totalPixels(), static_cast<int64_t>(c.area.width * c.area.height));
    DestroyImmediate(card->gameObject());
  }
  // An area of no pixels finishes on the first pixel it counts.
  UIScrapeImage* card = MakeCard(200, 100, 0);
  card->padding = {100, 100, 0, 0};
  card->Reset();
  int finishes = 0;
  card->onFinish = [&] { ++finishes; };
  card->Brush(50, 50);
  EXPECT_EQ(finishes, 0);
  card->Brush(100, 50);
  EXPECT_EQ(finishes, 1);
}

TEST_F(UIScrapeImageTest, ACallbackMayDestroyItsCardAndDestroyReleasesTheScriptFunctions) {
  UIScrapeImage* card = MakeCard(40, 40, 0);
  const ObjectRef<UIScrapeImage> ref(card);
  card->percent = 0.01f;
  card->onFinish = [&] { DestroyImmediate(ref.get()->gameObject()); };
  card->Brush(20, 20);
  ASSERT_NE(ref.get(), nullptr);  // its object waits for the frame's end
  EXPECT_TRUE(ref.get()->IsDestroyed());
  Step();
  EXPECT_EQ(ref.get(), nullptr);

  // Script functions set on a card are given back when it goes.
  Image* image = MakeImage("Scripted", {40, 40}, MakeSprite(MakeTexture(40, 40)));
  Sprite* source = image->sprite.get();
  image->gameObject()->AddComponent<UIScrapeImage>();
  Step();
  const size_t handles = mLua->liveHandles();
  ASSERT_TRUE(Run(R"(
    local card = SceneObject.Find("Scripted"):GetComponent("UIScrapeImage")
    card.onStart = function() started = (started or 0) + 1 end
    card.onFinish = function() finished = true end
    card.radius = 50
    card.percent = 1.5
    card:Reset()
    card:OnPointerDown(nil)
  )")) << mConsole->Dump();
  EXPECT_EQ(Eval("started"), "1");
  EXPECT_EQ(mLua->liveHandles(), handles + 2);
  In().Press({400, 300});  // held: the brush covers the card at once
  Step();
  EXPECT_EQ(Eval("finished"), "true");
  DestroyImmediate(image->gameObject()->GetComponent<UIScrapeImage>());
  EXPECT_EQ(mLua->liveHandles(), handles);
  EXPECT_EQ(image->sprite.get(), source);
}

TEST_F(UIScrapeImageTest, ACardWithoutASpriteWarnsOnceAndDoesNothing) {
  Image* image = MakeImage("Blank", {40, 40}, nullptr);
  auto* card = image->gameObject()->AddComponent<UIScrapeImage>();
  Step();
  card->Reset();
  card->Brush(5, 5);
  In().Press({400, 300});
  Step();
  EXPECT_EQ(mConsole->Count("UIScrapeImage Blank: no image with a readable sprite"), 1);
  EXPECT_EQ(card->workingTexture(), nullptr);
}

}  // namespace
}  // namespace skiff::shell
