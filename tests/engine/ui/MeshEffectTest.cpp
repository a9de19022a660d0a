/*
 * Puts one image on a canvas and checks the geometry that mesh effects and the hollow shader make
 * of it. Stream steps a frame and builds the mesh directly, giving six vertices per quad, while
 * Drawn steps a frame and fetches what the null backend received, with four entries per quad.
 * Effects work on the vertices already in the mesh, so their order and the position of the copies
 * in the stream carry the meaning.
 */
#include <memory>

#include "engine/core/Application.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/Shadow.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

class MeshEffectTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Screen::SetResolution(200, 100);
    canvas = SceneObject::Create("Canvas", nullptr, true)->AddComponent<Canvas>();
  }
  // With anchors and pivot at the lower-left corner, r.x and r.y are plain offsets from the
  // canvas's corner and the size delta is the full size.
  Image* MakeImage(Rect r) {
    SceneObject* o = SceneObject::Create("img", canvas->transform(), true);
    RectTransform* rt = o->rectTransform();
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({0, 0});
    rt->setPivot({0, 0});
    rt->setAnchoredPosition({r.x, r.y});
    rt->setSizeDelta({r.width, r.height});
    return o->AddComponent<Image>();
  }
  std::vector<UIVertex> Stream(const Graphic& g) {
    Step();
    VertexHelper vh;
    g.BuildMesh(vh, *canvas);
    std::vector<UIVertex> s;
    vh.GetUIVertexStream(s);
    return s;
  }
  // Returns null when the image drew nothing. The lookup goes by the name that MakeImage gives
  // each image, and the tests fetch the item again after every change.
  const DrawItem* Drawn() {
    Step();
    return Engine::Instance()->System<RenderSystem>().nullBackend()->Find("img");
  }
  Canvas* canvas = nullptr;
};

TEST_F(MeshEffectTest, ShadowDrawsAMovedCopyBehindTakingTheGraphicsAlpha) {
  Image* img = MakeImage({0, 0, 10, 10});
  img->color = {0, 0, 1, 0.5f};
  auto* shadow = img->gameObject()->AddComponent<Shadow>();
  shadow->effectDistance = {2, -3};
  std::vector<UIVertex> s = Stream(*img);
  ASSERT_EQ(s.size(), 12u);
  // The shadow's six vertices come first in the stream, which puts them behind the image's own
  // six.
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(s[i].position.x, s[i + 6].position.x + 2);
    EXPECT_FLOAT_EQ(s[i].position.y, s[i + 6].position.y - 3);
    EXPECT_EQ(s[i].color, Color32(0, 0, 0, 64));  // half of the graphic's half
    EXPECT_EQ(s[i + 6].color, Color32(0, 0, 255, 128));
  }
  // Without the graphic's alpha the shadow keeps its own 0.5, stored as 128; with it, 128 * 128 /
  // 255 comes to about 64.
  shadow->useGraphicAlpha = false;
  EXPECT_EQ(Stream(*img)[0].color, Color32(0, 0, 0, 128));
}

TEST_F(MeshEffectTest, OutlineSurroundsTheGraphicWithFourCopies) {
  Image* img = MakeImage({0, 0, 10, 10});
  img->gameObject()->AddComponent<Outline>()->effectDistance = {1, 2};
  std::vector<UIVertex> s = Stream(*img);
  // Four copies and the image make five quads of six vertices. The image comes last, at index 24,
  // so that it covers the copies.
  ASSERT_EQ(s.size(), 30u);
  const Vector2 want[4] = {{1, 2}, {1, -2}, {-1, 2}, {-1, -2}};
  for (int copy = 0; copy < 4; ++copy)
    for (int i = 0; i < 6; ++i) {
      const UIVertex& v = s[static_cast<size_t>(copy * 6 + i)];
      const UIVertex& o = s[static_cast<size_t>(24 + i)];
      EXPECT_FLOAT_EQ(v.position.x - o.position.x, want[copy].x);
      EXPECT_FLOAT_EQ(v.position.y - o.position.y, want[copy].y);
    }
  // Drawn: every triangle reaches the backend.
  const DrawItem* d = Drawn();
  ASSERT_NE(d, nullptr);
  // The 30 vertices are 10 triangles, and each one is stored with four entries, unlike an
  // untouched image, which is a single quad of four.
  EXPECT_EQ(d->quads.size(), 10u * 4);
}

TEST_F(MeshEffectTest, EffectsRunInComponentOrder) {
  // With the shadow first, the outline copies 12 vertices four times: 48 green, with 6 red left.
  // With the outline first there are 30 vertices, 24 of them green, and the shadow copies them all
  // in red.
  struct Case {
    bool shadowFirst;
    int shadowColoured, outlineColoured;
  };
  // The later effect copies what the earlier one added.
  for (const Case c : {Case{true, 6, 48}, Case{false, 30, 24}}) {
    SCOPED_TRACE(c.shadowFirst);
    Image* img = MakeImage({0, 0, 10, 10});
    img->color = {1, 1, 1, 1};
    Shadow* shadow = nullptr;
    Outline* outline = nullptr;
    if (c.shadowFirst) shadow = img->gameObject()->AddComponent<Shadow>();
    outline = img->gameObject()->AddComponent<Outline>();
    if (!c.shadowFirst) shadow = img->gameObject()->AddComponent<Shadow>();
    shadow->effectColor = {1, 0, 0, 1};
    outline->effectColor = {0, 1, 0, 1};
    int red = 0, green = 0, white = 0;
    for (const UIVertex& v : Stream(*img)) {
      red += v.color == Color32(255, 0, 0, 255);
      green += v.color == Color32(0, 255, 0, 255);
      white += v.color == Color32(255, 255, 255, 255);
    }
    EXPECT_EQ(red, c.shadowColoured);
    EXPECT_EQ(green, c.outlineColoured);
    EXPECT_EQ(white, 6);
    Engine::Instance()->Destroy(img->gameObject());
    Step();
  }
}

TEST_F(MeshEffectTest, TheHollowShaderCutsItsHoleOutOfTheRect) {
  Image* img = MakeImage({0, 0, 200, 100});
  img->color = {0, 0, 0, 0.5f};
  auto mat = std::make_unique<Material>();
  mat->shader = Graphic::kHollowShader;
  // A hole of 40 x 20 pixels centred at (100, 80).
  mat->SetFloat("_centerX", 0.5f);
  mat->SetFloat("_centerY", 0.8f);
  // The sizes reach from the centre to each side: 0.1 * 200 = 20 and 0.1 * 100 = 10, so the hole
  // spans x 80 to 120 and y 70 to 90.
  mat->SetFloat("_sizeX", 0.1f);
  mat->SetFloat("_sizeY", 0.1f);
  // The image is handed a raw pointer while the test keeps ownership, so the material has to
  // outlive every draw below.
  img->material = mat.get();
  const DrawItem* d = Drawn();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->quads.size(), 16u);
  // Four bands around the hole; no drawn pixel inside it, every pixel outside drawn once.
  float area = 0;
  // Entries q and q + 2 are opposite corners of a band. An overlap between bands would raise the
  // summed area and a gap would lower it.
  for (size_t q = 0; q < 16; q += 4) {
    const Vector2 lo = d->quads[q].position, hi = d->quads[q + 2].position;
    area += (hi.x - lo.x) * (hi.y - lo.y);
    const bool apart = hi.x <= 80 || lo.x >= 120 || hi.y <= 70 || lo.y >= 90;
    EXPECT_TRUE(apart) << lo.x << "," << lo.y << " " << hi.x << "," << hi.y;
    EXPECT_NEAR(d->quads[q].color.a, 0.5f, 0.01f);
  }
  EXPECT_FLOAT_EQ(area, 200 * 100 - 40 * 20);

  // A hole past the edges is cut to the rect; one over everything draws nothing.
  mat->SetFloat("_centerY", 1);
  // The hole now spans y 90 to 110 and is cut at 100, which leaves no band above it: three bands
  // of four.
  d = Drawn();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->quads.size(), 12u);
  mat->SetFloat("_sizeX", 1);
  mat->SetFloat("_sizeY", 1);
  EXPECT_EQ(Drawn(), nullptr);
  // Another shader, or none, draws the plain rect.
  mat->shader = "UI/Other";
  d = Drawn();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->quads.size(), 4u);
}

}  // namespace
}  // namespace skiff
