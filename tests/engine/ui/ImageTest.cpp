/*
 * Checks what image, raw image and text components hand to the renderer for given settings. The
 * fixture supplies a texture, a sprite cut from it and a canvas; a test changes a component, runs
 * a step and reads back the draw item recorded under the object's name. Simple and linearly filled
 * images are judged by their rect and uv, while sliced and radial ones are judged by their quads,
 * with a helper that sums the covered area. The clamping, template and native size tests read the
 * components directly.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/Template.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

class ImageTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    texture = std::make_unique<Texture>(256, 256);
    // In uv terms this sprite spans x 0.25 to 0.5 and y 0 to 0.125 of the texture, which the uv
    // checks below build on.
    sprite = std::make_unique<Sprite>(texture.get(), Rect{64, 0, 64, 32});
    canvas = SceneObject::Create("Canvas", nullptr, true);
    canvas->AddComponent<Canvas>();
  }

  // An image of 200x100 units with its lower-left corner at the screen origin.
  Image* MakeImage(const std::string& name) {
    SceneObject* o = SceneObject::Create(name, canvas->transform(), true);
    RectTransform* rt = o->rectTransform();
    // Equal anchors make the size delta the actual size, and the zero pivot puts the lower-left
    // corner at the anchor, so expected rects can be read as plain pixels.
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({0, 0});
    rt->setPivot({0, 0});
    rt->setSizeDelta({200, 100});
    auto* img = o->AddComponent<Image>();
    img->sprite = sprite.get();
    return img;
  }

  // Runs a step first, so the item reflects the latest settings. The result is null when nothing
  // was drawn under that name. Take a new pointer after each change, because every call draws
  // again.
  const DrawItem* Drawn(const std::string& name) {
    Step();
    return Engine::Instance()->System<RenderSystem>().nullBackend()->Find(name);
  }

  // The sprite is built on a raw pointer to the texture. Declaring the texture first means it is
  // destroyed last, so keep this order.
  std::unique_ptr<Texture> texture;
  std::unique_ptr<Sprite> sprite;
  SceneObject* canvas = nullptr;
};

TEST_F(ImageTest, FillAmountStaysInRangeFromCodeAndTemplates) {
  Image* img = MakeImage("img");
  struct Case {
    // Values outside 0 to 1 are clamped to the nearer end, and the ends themselves are kept.
    float in, out;
  } cases[] = {{-0.5f, 0}, {0, 0}, {0.3f, 0.3f}, {1, 1}, {1.7f, 1}};
  for (const Case& c : cases) {
    img->setFillAmount(c.in);
    EXPECT_FLOAT_EQ(img->fillAmount(), c.out) << c.in;
  }

  // The template names the sprite by instance id and the enums by their integer values. The fill
  // amount of 2.5 is out of range on purpose: loading must clamp it to 1, just as the setter does.
  nlohmann::json node = {{"name", "FromTemplate"},
                         {"components",
                          {{{"component", "RectTransform"}, {"sizeDelta", {10, 10}}},
                           {{"component", "Image"},
                            {"sprite", {{"id", sprite->GetInstanceID()}}},
                            {"type", static_cast<int>(ImageType::Filled)},
                            {"fillMethod", static_cast<int>(FillMethod::Vertical)},
                            {"fillAmount", 2.5},
                            {"color", {1, 0, 0, 1}},
                            {"raycastTarget", false}}}}};
  SceneObject* o = InstantiateTemplate(node, canvas->transform());
  ASSERT_NE(o, nullptr);
  auto* t = o->GetComponent<Image>();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->sprite.get(), sprite.get());
  EXPECT_EQ(t->type, ImageType::Filled);
  EXPECT_EQ(t->fillMethod, FillMethod::Vertical);
  EXPECT_FLOAT_EQ(t->fillAmount(), 1);
  EXPECT_EQ(t->color, Color(1, 0, 0, 1));
  EXPECT_FALSE(t->raycastTarget);
  EXPECT_EQ(o->rectTransform()->sizeDelta(), Vector2(10, 10));
}

TEST_F(ImageTest, SetNativeSizeUsesTheSpriteRect) {
  Image* img = MakeImage("img");
  img->SetNativeSize();
  // The size comes from the sprite's 64x32 rect and not from the 256x256 texture behind it.
  EXPECT_EQ(img->rectTransform()->sizeDelta(), Vector2(64, 32));
  EXPECT_EQ(img->rectTransform()->rect().size(), Vector2(64, 32));
  // Without a sprite nothing changes.
  img->sprite.reset();
  // A size unlike the sprite's shows that the call below leaves it alone.
  img->rectTransform()->setSizeDelta({5, 5});
  img->SetNativeSize();
  EXPECT_EQ(img->rectTransform()->sizeDelta(), Vector2(5, 5));

  // A graphic added to a plain object gives it a rect transform.
  auto* raw = SceneObject::Create("raw", canvas->transform())->AddComponent<RawImage>();
  // The object was created without asking for a rect transform. Adding the graphic supplies one,
  // and the parent link has to survive the change.
  ASSERT_NE(raw->rectTransform(), nullptr);
  EXPECT_EQ(raw->transform()->parent(), canvas->transform());
  raw->texture = texture.get();
  raw->uvRect = {0, 0, 0.5f, 0.25f};
  raw->SetNativeSize();
  // A raw image has no sprite, so its native size is the texture size times the uv rect: 256 * 0.5
  // = 128 and 256 * 0.25 = 64.
  EXPECT_EQ(raw->rectTransform()->sizeDelta(), Vector2(128, 64));
}

TEST_F(ImageTest, LinearFillsCropTheDrawnRectFromTheirOrigin) {
  Image* img = MakeImage("img");
  img->type = ImageType::Filled;
  // A quarter of 200x100 is 50 wide or 25 high. Origin 0 keeps the left or bottom part; origin 1
  // keeps the right or top part, starting at 150 or 75. The radial case leaves the rect whole,
  // since its cut shows in the quads instead.
  img->setFillAmount(0.25f);
  struct Case {
    FillMethod method;
    int origin;
    Rect rect;
  } cases[] = {
      {FillMethod::Horizontal, 0, {0, 0, 50, 100}}, {FillMethod::Horizontal, 1, {150, 0, 50, 100}},
      {FillMethod::Vertical, 0, {0, 0, 200, 25}},   {FillMethod::Vertical, 1, {0, 75, 200, 25}},
      {FillMethod::Radial360, 0, {0, 0, 200, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.method) * 10 + c.origin);
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    const DrawItem* d = Drawn("img");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->rect, c.rect);
  }
  // The uv crops with the rect: the sprite is x 0.25..0.5, y 0..0.125.
  img->fillMethod = FillMethod::Horizontal;
  img->fillOrigin = 1;
  const DrawItem* d = Drawn("img");
  // Filling from the right skips the first three quarters of the sprite, so u starts at 0.4375 and
  // is 0.0625 wide. The height is not cropped.
  EXPECT_FLOAT_EQ(d->uv.x, 0.25f + 0.25f * 0.75f);
  EXPECT_FLOAT_EQ(d->uv.width, 0.25f * 0.25f);
  EXPECT_FLOAT_EQ(d->uv.height, 0.125f);

  // A zero fill yields no draw item at all, not an empty one.
  img->setFillAmount(0);
  EXPECT_EQ(Drawn("img"), nullptr);
}

TEST_F(ImageTest, PreserveAspectFitsTheSpriteAroundThePivot) {
  Image* img = MakeImage("img");
  img->rectTransform()->setSizeDelta({100, 100});
  img->rectTransform()->setPivot({0.5f, 0.5f});
  // With the pivot in the middle, this position makes the rect run from 0 to 100 on both axes.
  img->rectTransform()->setAnchoredPosition({50, 50});
  img->preserveAspect = true;  // the sprite is 2:1
  const DrawItem* d = Drawn("img");
  ASSERT_NE(d, nullptr);
  // A 2:1 sprite in a 100x100 rect becomes 100x50, and the spare 50 units of height are split
  // evenly around the central pivot, hence y 25.
  EXPECT_EQ(d->rect, Rect(0, 25, 100, 50));
  img->preserveAspect = false;
  EXPECT_EQ(Drawn("img")->rect, Rect(0, 0, 100, 100));
}

TEST_F(ImageTest, TextDrawsItsStringAndNothingWhenEmpty) {
  auto* text = SceneObject::Create("label", canvas->transform(), true)->AddComponent<Text>();
  text->fontSize = 32;
  EXPECT_EQ(Drawn("label"), nullptr);
  text->text = "Loading";
  const DrawItem* d = Drawn("label");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->text, "Loading");
  EXPECT_EQ(d->fontSize, 32);
  EXPECT_EQ(d->type, "Text");
}

// Area covered by a draw's quads (triangles with a repeated corner count once).
float Area(const DrawItem& d) {
  float a = 0;
  // Four vertices make a quad; the bound stops before an incomplete one.
  for (size_t q = 0; q + 3 < d.quads.size(); q += 4) {
    const Vector2 p[4] = {d.quads[q].position, d.quads[q + 1].position, d.quads[q + 2].position,
                          d.quads[q + 3].position};
    // Sums the cross products of neighbouring corners, which gives twice the signed area. For a
    // 100x50 rect that is 0 + 5000 + 5000 + 0 = 10000, so 5000 after halving. The absolute value
    // makes the winding irrelevant. Overlapping quads would be counted twice.
    float twice = 0;
    for (int i = 0; i < 4; ++i) twice += p[i].x * p[(i + 1) % 4].y - p[(i + 1) % 4].x * p[i].y;
    a += std::fabs(twice) / 2;
  }
  return a;
}

TEST_F(ImageTest, SlicedKeepsTheBorderAndStretchesTheMiddle) {
  Image* img = MakeImage("img");    // 200x100; the sprite is 64x32 at x 64 of a 256 texture
  sprite->border = {8, 4, 16, 12};  // left, bottom, right, top
  img->type = ImageType::Sliced;
  const DrawItem* d = Drawn("img");
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->quads.size(), 9u * 4);
  std::vector<float> xs, us;
  for (const DrawVertex& v : d->quads) {
    xs.push_back(v.position.x);
    us.push_back(v.uv.x * 256);
  }
  // Sorting must come first, because unique only merges neighbours. The tolerance absorbs rounding
  // in computed positions.
  auto distinct = [](std::vector<float> v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end(), [](float a, float b) { return std::fabs(a - b) < 1e-3f; }), v.end());
    return v;
  };
  // The borders keep their size in units: 8 on the left and 200 - 16 = 184 on the right. In the
  // texture the same cuts fall at 64 + 8 = 72 and 128 - 16 = 112.
  EXPECT_EQ(distinct(xs), (std::vector<float>{0, 8, 184, 200}));
  EXPECT_EQ(distinct(us), (std::vector<float>{64, 72, 112, 128}));
  EXPECT_FLOAT_EQ(Area(*d), 200 * 100);

  img->fillCenter = false;
  d = Drawn("img");
  EXPECT_EQ(d->quads.size(), 8u * 4);
  // The missing middle is 200 - 8 - 16 = 176 wide and 100 - 4 - 12 = 84 high.
  EXPECT_FLOAT_EQ(Area(*d), 200 * 100 - 176 * 84);

  // Borders wider than the rect shrink in proportion.
  img->fillCenter = true;
  // Side borders of 8 and 16 need 24 units but have 12, so both are halved to 4 and 8. They meet
  // at x 4 and the middle column has no width, which leaves three distinct positions.
  img->rectTransform()->setSizeDelta({12, 100});
  d = Drawn("img");
  xs.clear();
  for (const DrawVertex& v : d->quads) xs.push_back(v.position.x);
  EXPECT_EQ(distinct(xs), (std::vector<float>{0, 4, 12}));
}

TEST_F(ImageTest, RadialFillsCoverTheirShareOfTheRect) {
  Image* img = MakeImage("img");
  img->rectTransform()->setSizeDelta({100, 100});
  img->type = ImageType::Filled;
  struct Case {
    FillMethod method;
    int origin;
    float amount;
    // Expected area out of 10000. The amount is a share of the sweep angle, not of the area:
    // Radial180 at 0.25 turns 45 degrees from the middle of an edge and covers a 50 by 50
    // triangle, 1250.
    float area;
  } cases[] = {
      {FillMethod::Radial360, 0, 0.5f, 5000},   {FillMethod::Radial360, 2, 0.25f, 2500},
      {FillMethod::Radial360, 1, 0.125f, 1250}, {FillMethod::Radial90, 0, 0.5f, 5000},
      {FillMethod::Radial90, 3, 0.5f, 5000},    {FillMethod::Radial180, 0, 0.5f, 5000},
      {FillMethod::Radial180, 1, 0.25f, 1250},  {FillMethod::Radial360, 0, 1, 10000},
  };
  // On a square the two directions mirror each other, so one expected area serves both.
  for (bool clockwise : {true, false})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(static_cast<int>(c.method)) + "/" + std::to_string(c.origin) + "/" +
                   std::to_string(c.amount) + (clockwise ? " cw" : " ccw"));
      img->fillMethod = c.method;
      img->fillOrigin = c.origin;
      img->fillClockwise = clockwise;
      img->setFillAmount(c.amount);
      const DrawItem* d = Drawn("img");
      ASSERT_NE(d, nullptr);
      EXPECT_NEAR(Area(*d), c.area, 1);
      for (const DrawVertex& v : d->quads) {
        EXPECT_GE(v.position.x, -1e-3f);
        EXPECT_LE(v.position.x, 100 + 1e-3f);
        EXPECT_NEAR(v.uv.x, 0.25f + v.position.x / 100 * 0.25f, 1e-4f);  // uv follows position
      }
    }
  // A clockwise half turn from the bottom of a 360 fill covers the left half.
  img->fillMethod = FillMethod::Radial360;
  img->fillOrigin = 0;
  img->fillClockwise = true;
  img->setFillAmount(0.5f);
  // The area check cannot tell the left half from the right, so this one looks at the positions.
  for (const DrawVertex& v : Drawn("img")->quads) EXPECT_LE(v.position.x, 50 + 1e-3f);
}

}  // namespace
}  // namespace skiff
