#include "engine/render/backends/sdl2/SdlRenderBackend.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/support/Screenshot.h"

namespace skiff {
namespace {

constexpr uint32_t RED = 0xff0000ff, GREEN = 0x00ff00ff, BLUE = 0x0000ffff, BLACK = 0x000000ff;

// A texture of w x h pixels, each 0xRRGGBBAA from `px` (rows bottom to top).
std::unique_ptr<Texture> MakeTexture(int w, int h, const std::vector<uint32_t>& px) {
  auto t = std::make_unique<Texture>(w, h);
  std::vector<uint8_t> rgba;
  for (uint32_t p : px)
    for (int s : {24, 16, 8, 0}) rgba.push_back(static_cast<uint8_t>(p >> s));
  t->SetPixels(std::move(rgba));
  return t;
}

// 80 x 60 pixels showing 8 x 6 world units around the origin: 10 pixels a unit.
class SdlRenderBackendTest : public test::ScreenshotTest {
 protected:
  void SetUp() override {
    ScreenshotTest::SetUp();
    SetScreen(80, 60);
    SceneObject* cam = SceneObject::Create("Camera");
    cam->setTag("MainCamera");
    cam->transform()->setPosition({0, 0, -10});
    auto* c = cam->AddComponent<Camera>();
    c->orthographicSize = 3;
    c->backgroundColor = {0, 0, 0, 1};
    Engine::Instance()->System<RenderSystem>().AddPass([this](RenderBackend& b, const FrameInfo&) {
      for (const DrawItem& i : mItems) b.Draw(i);
    });
  }

  // A sprite of 2 x 2 world units (one texture pixel a unit per 0.1).
  SpriteRenderer* MakeSprite(const std::string& name, Texture* tex, Vector3 pos, int order = 0,
                             SceneObject* parent = nullptr) {
    sprites.push_back(std::make_unique<Sprite>(tex, Rect{}, Vector2{0.5f, 0.5f}, static_cast<float>(tex->width()) / 2));
    SceneObject* o = SceneObject::Create(name);
    if (parent) o->transform()->SetParent(parent->transform(), false);
    o->transform()->setPosition(pos);
    auto* r = o->AddComponent<SpriteRenderer>();
    r->sprite = sprites.back().get();
    r->sortingOrder = order;
    return r;
  }

  // Draws `items` straight through the backend after the world, from the
  // next frame on.
  void SetItems(std::vector<DrawItem> items) { mItems = std::move(items); }

  static DrawItem ScreenQuad(Rect r, Color c, Texture* tex = nullptr) {
    DrawItem d;
    d.space = DrawSpace::Screen;
    d.texture = tex;
    const Vector2 corners[4] = {
        {r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
    d.AddQuad(corners, {0, 0, 1, 1}, c);
    return d;
  }

  std::vector<std::unique_ptr<Sprite>> sprites;
  std::vector<DrawItem> mItems;
};

TEST_F(SdlRenderBackendTest, SpritesDrawInOrderBlendedAndFlipped) {
  auto red = MakeTexture(1, 1, {RED});
  auto green = MakeTexture(1, 1, {GREEN});
  auto halfBlue = MakeTexture(1, 1, {0x0000ff80});
  auto redBlue = MakeTexture(2, 1, {RED, BLUE});
  // Order 1 above order 0 although made first; equal orders by hierarchy:
  // the child after its parent, the later top-level object last.
  MakeSprite("top", green.get(), {-1.5f, 1, 0}, 1);
  SceneObject* parent = MakeSprite("under", red.get(), {-2.5f, 0.5f, 0})->gameObject();
  MakeSprite("child", halfBlue.get(), {-1.5f, -0.5f, 0}, 0, parent);
  SpriteRenderer* flipped = MakeSprite("flipped", redBlue.get(), {2, 1, 0});
  flipped->flipX = true;
  MakeSprite("plain", redBlue.get(), {2, -1.5f, 0});

  const FrameImage& img = Shot();
  ASSERT_EQ(img.width, 80);
  ASSERT_EQ(img.height, 60);
  EXPECT_EQ(img.At(20, 20), GREEN);  // "top" covers the others
  EXPECT_EQ(img.At(7, 20), RED);     // "under" alone
  auto near = [](uint32_t got, int r, int g, int b) {
    return std::abs(static_cast<int>(got >> 24) - r) <= 2 && std::abs(static_cast<int>(got >> 16 & 0xff) - g) <= 2 &&
           std::abs(static_cast<int>(got >> 8 & 0xff) - b) <= 2;
  };
  EXPECT_TRUE(near(img.At(30, 40), 0, 0, 128));    // half blue over black
  EXPECT_TRUE(near(img.At(20, 33), 127, 0, 128));  // the child over its parent
  EXPECT_EQ(img.At(52, 20), BLUE);                 // flipped: blue on the left
  EXPECT_EQ(img.At(68, 20), RED);
  EXPECT_EQ(img.At(52, 45), RED);  // not flipped
  EXPECT_EQ(img.At(1, 1), BLACK);
  EXPECT_TRUE(test::MatchesReference(img, "sprites_in_order"));
}

TEST_F(SdlRenderBackendTest, BatchesConsecutiveQuadsOfOneTextureAndClip) {
  auto red = MakeTexture(1, 1, {RED});
  auto blue = MakeTexture(1, 1, {BLUE});
  struct Case {
    const char* what;
    std::vector<int> textures;  // 0 red, 1 blue, 2 red clipped
    int batches;
  };
  const Case cases[] = {
      {"one texture", {0, 0, 0, 0}, 1},
      {"alternating", {0, 1, 0, 1}, 4},
      {"runs", {0, 0, 1, 1, 0}, 3},
      {"clip breaks a run", {0, 0, 2, 2, 0}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<DrawItem> items;
    float x = 0;
    for (int t : c.textures) {
      items.push_back(ScreenQuad({x, 0, 8, 8}, {1, 1, 1, 1}, t == 1 ? blue.get() : red.get()));
      if (t == 2) {
        items.back().clipped = true;
        items.back().clipRect = {0, 0, 40, 4};
      }
      x += 10;
    }
    SetItems(std::move(items));
    Shot();
    EXPECT_EQ(mBackend->batches(), c.batches);
  }
}

TEST_F(SdlRenderBackendTest, ClipRectKeepsPixelsOutside) {
  DrawItem d = ScreenQuad({10, 10, 40, 40}, {0, 1, 0, 1});
  d.clipped = true;
  d.clipRect = {20, 20, 10, 10};  // screen pixels from the bottom-left
  SetItems({d});
  const FrameImage& img = Shot();
  // Rows of the image run from the top: screen y 20..30 is rows 30..40.
  EXPECT_EQ(img.At(25, 35), GREEN);
  EXPECT_EQ(img.At(15, 35), BLACK);
  EXPECT_EQ(img.At(25, 25), BLACK);
  EXPECT_EQ(img.At(25, 45), BLACK);
}

TEST_F(SdlRenderBackendTest, ApplyUpdatesOnlyTheChangedRowsOfTheDeviceCopy) {
  // 4 x 4 red pixels over 20 x 20 screen pixels: texture row r (from the
  // bottom) is image rows 35 - 5r to 39 - 5r.
  auto tex = MakeTexture(4, 4, std::vector<uint32_t>(16, RED));
  MakeSprite("s", tex.get(), {0, 0, 0});
  EXPECT_EQ(Shot().At(40, 27), RED);
  EXPECT_EQ(mBackend->uploads(), 1);

  // Row 0 is changed in memory without being marked: only the marked row 2
  // goes up, so row 0 stays red on the device.
  uint8_t* px = tex->EditPixels();
  for (int x = 0; x < 4; ++x) px[x * 4 + 1] = 255;  // row 0 yellow
  for (int x = 0; x < 4; ++x) tex->SetPixel(x, 2, {0, 0, 1, 1});
  tex->Apply();
  EXPECT_EQ(mBackend->uploads(), 2);
  const FrameImage& img = Shot();
  EXPECT_EQ(img.At(40, 27), BLUE);    // row 2
  EXPECT_EQ(img.At(40, 22), RED);     // row 3
  EXPECT_EQ(img.At(40, 32), RED);     // row 1
  EXPECT_EQ(img.At(40, 37), RED);     // row 0: not uploaded
  EXPECT_EQ(mBackend->uploads(), 2);  // the draw found the copy current

  // Pixels replaced whole since the copy was made leave it behind: an
  // Apply after that is left for the next draw, which sends everything.
  std::vector<uint8_t> yellow(4 * 4 * 4, 255);
  for (size_t i = 2; i < yellow.size(); i += 4) yellow[i] = 0;
  tex->SetPixels(std::move(yellow));
  tex->SetPixel(1, 3, {0, 1, 0, 1});
  tex->Apply();
  EXPECT_EQ(mBackend->uploads(), 2);
  const FrameImage& whole = Shot();
  EXPECT_EQ(mBackend->uploads(), 3);
  EXPECT_EQ(whole.At(40, 37), 0xffff00ffu);  // row 0 yellow now
  EXPECT_EQ(whole.At(36, 22), GREEN);        // row 3, column 1
}

TEST_F(SdlRenderBackendTest, UploadsTexturesOnFirstUseAndWhenPixelsChange) {
  auto tex = MakeTexture(1, 1, {RED});
  MakeSprite("s", tex.get(), {0, 0, 0});
  EXPECT_EQ(Shot().At(40, 30), RED);
  EXPECT_EQ(mBackend->uploads(), 1);
  // Unchanged frames are not drawn again, and upload nothing.
  Shot();
  Shot();
  EXPECT_EQ(mBackend->uploads(), 1);
  EXPECT_EQ(mBackend->framesDrawn(), 1);
  EXPECT_EQ(mBackend->framesSkipped(), 2);

  tex->SetPixels({0, 0, 255, 255});
  EXPECT_EQ(Shot().At(40, 30), BLUE);
  EXPECT_EQ(mBackend->uploads(), 2);
  tex->Resize(2, 1);
  tex->SetPixels({0, 255, 0, 255, 0, 255, 0, 255});
  EXPECT_EQ(Shot().At(40, 30), GREEN);
  EXPECT_EQ(mBackend->uploads(), 3);

  // A moved sprite is a changed frame.
  SceneObject::Find("s")->transform()->setPosition({3, 0, 0});
  const FrameImage& moved = Shot();
  EXPECT_EQ(moved.At(40, 30), BLACK);
  EXPECT_EQ(moved.At(60, 30), GREEN);
  EXPECT_EQ(mBackend->framesDrawn(), 4);
}

TEST_F(SdlRenderBackendTest, FollowsTheScreenSizeAndDropsWorldDrawsWithoutCamera) {
  auto tex = MakeTexture(1, 1, {RED});
  MakeSprite("s", tex.get(), {0, 0, 0});
  SetItems({ScreenQuad({0, 0, 4, 4}, {0, 0, 1, 1})});
  SetScreen(40, 30);
  const FrameImage& small = Shot();
  ASSERT_EQ(small.width, 40);
  ASSERT_EQ(small.height, 30);
  EXPECT_EQ(small.At(20, 15), RED);  // the camera shows the same world in fewer pixels
  EXPECT_EQ(small.At(1, 28), BLUE);  // screen pixels from the bottom-left

  // A size beyond reason is refused, once, and drawing resumes at a sane one.
  SetScreen(100000, 100000);
  Step(3);
  EXPECT_EQ(mConsole->Count("Offscreen renderer of 100000x100000: larger than 8192 pixels a side"), 1)
      << mConsole->Dump();
  SetScreen(40, 30);

  Destroy(SceneObject::Find("Camera"));
  Step();
  const FrameImage& none = Shot();
  EXPECT_EQ(none.At(20, 15), BLACK);
  EXPECT_EQ(none.At(1, 28), BLUE);
}

TEST_F(SdlRenderBackendTest, DrawsFromScriptValuesBeyondReasonSafely) {
  const float nan = std::nanf(""), inf = INFINITY;
  auto quad = [](Vector2 a, Vector2 b, Rect uv = {0, 0, 1, 1}) {
    DrawItem d;
    d.space = DrawSpace::Screen;
    const Vector2 c[4] = {{a.x, a.y}, {a.x, b.y}, {b.x, b.y}, {b.x, a.y}};
    d.AddQuad(c, uv, {0, 1, 0, 1});
    return d;
  };
  auto tex = MakeTexture(1, 1, {RED});
  std::vector<DrawItem> items;
  items.push_back(quad({nan, 0}, {10, 10}));
  items.push_back(quad({0, 0}, {inf, 10}));
  items.push_back(quad({0, 0}, {10, 10}, {nan, 0, 1, 1}));
  items.push_back(quad({-1e30f, -1e30f}, {1e30f, 1e30f}, {-5, -5, 1e9f, 1e9f}));  // covers the screen
  items.back().texture = tex.get();
  for (DrawVertex& v : items.back().quads) v.color = {1, 1, 1, 1};
  items.push_back(quad({0, 0}, {10, 10}));
  items.back().clipped = true;
  items.back().clipRect = {nan, 0, inf, 10};
  items.push_back(quad({-20000, 20}, {40, 30}));  // cut to reach, drawn where it shows
  items.push_back(quad({70, 50}, {80, 60}));
  items.back().quads[0].color = {nan, -3, 7, inf};  // colours clamp
  SetItems(std::move(items));
  const FrameImage& img = Shot();
  EXPECT_EQ(img.At(40, 30), RED);  // the huge quad, its texture clamped at the edge
  EXPECT_EQ(img.At(5, 55), RED);   // nothing of the dropped ones
  EXPECT_NE(img.At(75, 5), RED);
  EXPECT_EQ(img.At(0, 35), GREEN);
  EXPECT_EQ(img.At(39, 35), GREEN);
  EXPECT_EQ(img.At(40, 35), RED);
}

TEST(FrameImageTest, WritesAPngThatReadsBack) {
  test::TempDir dir;
  FrameImage img{2, 1, {255, 0, 0, 255, 0, 0, 255, 128}};
  const std::string path = dir.str() + "/shot.png";
  ASSERT_TRUE(img.WritePng(path));
  const FrameImage back = test::LoadPng(path);
  EXPECT_EQ(back.width, 2);
  EXPECT_EQ(back.rgba, img.rgba);
  EXPECT_FALSE(FrameImage{}.WritePng(path));
  EXPECT_FALSE(img.WritePng(dir.str() + "/no/such/folder/shot.png"));
}

}  // namespace
}  // namespace skiff
