#include "engine/render/backends/sdl2/SdlRenderBackend.h"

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
