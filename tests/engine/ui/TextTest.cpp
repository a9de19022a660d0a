/*
 * Lays out labels with a real CJK font and checks the geometry, the atlas pixels behind it and
 * what reaches the renderer. Some tests build the mesh directly from the text component and reduce
 * it to boxes of visible quads; others step the engine and look up the draw item by the label's
 * object name. The fixture makes one canvas and loads one font, and the tests are skipped when no
 * font file can be opened. Labels start with their lower-left corner at the origin, so expected
 * positions are plain distances inside a 200 x 100 rect.
 */
#include "engine/ui/Text.h"

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FontLibrary.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

// A font covering Chinese, from the Debian package tools/bootstrap installs.
std::unique_ptr<Font> CjkFont() {
  for (const char* path :
       {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"}) {
    // Opening at the end makes tellg() return the file size, which sizes the buffer before the
    // read goes back to the start.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) continue;
    std::vector<uint8_t> bytes(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return std::make_unique<Font>(std::move(bytes), "cjk", 0);
  }
  // Null tells SetUp to skip the test.
  return nullptr;
}

struct Box {
  // The limits start inside out, so the first point added sets all four. A box that got no point
  // keeps x1 below x0.
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  void Add(Vector3 p) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
};

class TextTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    font = CjkFont();
    // GTEST_SKIP returns from SetUp, so the canvas stays null, and the test body does not run.
    if (!font) GTEST_SKIP() << "no CJK font: tools/bootstrap installs fonts-wqy-microhei";
    canvasObject = SceneObject::Create("Canvas", nullptr, true);
    canvas = canvasObject->AddComponent<Canvas>();
  }

  // A label of 200x100 units with its lower-left corner at the origin.
  Text* MakeText(const std::string& s, TextAnchor a = TextAnchor::UpperLeft) {
    SceneObject* o = SceneObject::Create("label", canvasObject->transform(), true);
    RectTransform* rt = o->rectTransform();
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({0, 0});
    rt->setPivot({0, 0});
    rt->setSizeDelta({200, 100});
    auto* t = o->AddComponent<Text>();
    // The label gets a raw pointer; the fixture's unique_ptr keeps the ownership.
    t->font = font.get();
    t->fontSize = 20;
    t->text = s;
    t->alignment = a;
    return t;
  }

  // Works without a Step: the mesh is built on the spot from the label's current fields.
  std::vector<UIVertex> Mesh(const Text* t) {
    VertexHelper vh;
    t->BuildMesh(vh, *canvas);
    return vh.vertices();
  }

  // The quads that draw something, as boxes.
  static std::vector<Box> Inked(const std::vector<UIVertex>& v) {
    std::vector<Box> out;
    // Four vertices make a quad, in text order. Spaces and line feeds have quads as well, but
    // without size, and the strict comparison below drops them.
    for (size_t q = 0; q + 3 < v.size(); q += 4) {
      Box b;
      for (size_t i = q; i < q + 4; ++i) b.Add(v[i].position);
      if (b.x1 > b.x0 && b.y1 > b.y0) out.push_back(b);
    }
    return out;
  }

  std::unique_ptr<Font> font;
  SceneObject* canvasObject = nullptr;
  Canvas* canvas = nullptr;
};

TEST_F(TextTest, EveryCodePointIsOneQuadAndOnlyInkHasSize) {
  // The literal with \xff is split in two because b is a hex digit and would otherwise be read as
  // part of the escape.
  struct Case {
    std::string text;
    size_t quads;
    size_t inked;
  } cases[] = {
      {"Hi", 2, 2},
      {"a b", 3, 2},
      {"a\nb", 3, 2},
      {"你好, 世界", 6, 5},  // CJK, a comma and a space
      {"a\xff"
       "b",
       3, 3},              // a stray byte reads as one replacement character
      {"\xe4\xbd", 2, 2},  // a cut-off sequence: one per byte
      {"\n\n", 2, 0},
  };
  Text* t = MakeText("");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    t->text = c.text;
    const std::vector<UIVertex> v = Mesh(t);
    EXPECT_EQ(v.size(), c.quads * 4);
    EXPECT_EQ(Inked(v).size(), c.inked);
  }
}

TEST_F(TextTest, TheNineAlignmentsPlaceTheInkInTheRect) {
  Text* t = MakeText("Ab");
  const float tol = 4;  // bearings and line gaps
  for (int a = 0; a < 9; ++a) {
    SCOPED_TRACE(a);
    t->alignment = static_cast<TextAnchor>(a);
    // Grows around both glyphs, so the checks see the ink of the whole word and not of one letter.
    Box ink;
    for (const Box& b : Inked(Mesh(t))) {
      ink.Add({b.x0, b.y0, 0});
      ink.Add({b.x1, b.y1, 0});
    }
    // The anchors count row by row from the upper left. For a = 5, h is 2 and v is 1: the right
    // edge of the ink should be near 200 and its vertical middle near 50.
    const int h = a % 3, v = a / 3;
    // Each alignment is judged by the edge it pins: the left edge, the middle or the right edge
    // here, and top, middle or bottom below.
    const float wantX[3] = {ink.x0, (ink.x0 + ink.x1) / 2, ink.x1};
    const float wantY[3] = {ink.y1, (ink.y0 + ink.y1) / 2, ink.y0};
    EXPECT_NEAR(wantX[h], h * 100.0f, tol);
    EXPECT_NEAR(wantY[v], 100 - v * 50.0f, 2 * tol);
    EXPECT_GT(ink.x1 - ink.x0, 10);
  }
}

TEST_F(TextTest, LineFeedsAndWrappingStartNewLinesBelow) {
  Text* t = MakeText("ab\ncd");
  std::vector<Box> ink = Inked(Mesh(t));
  // The line feed's quad has no size and is left out, so index 2 is "c". The indexing below relies
  // on this count.
  ASSERT_EQ(ink.size(), 4u);
  EXPECT_NEAR(ink[2].x0, ink[0].x0, 1);  // "c" starts where "a" did
  EXPECT_LT(ink[2].y1, ink[0].y0);       // a line lower
  // "a" and "c" both stand on the baseline, so the distance between their bottoms is one line
  // step, whatever the font's metrics are.
  const float lineStep = ink[0].y0 - ink[2].y0;
  t->lineSpacing = 2;
  ink = Inked(Mesh(t));
  EXPECT_NEAR(ink[0].y0 - ink[2].y0, 2 * lineStep, 2);

  // Words wrap at spaces to stay inside the width; one line without wrapping.
  t->lineSpacing = 1;
  t->text = "one two three four five six seven";
  float right = 0;
  std::vector<Box> wrapped = Inked(Mesh(t));
  for (const Box& b : wrapped) right = std::max(right, b.x1);
  EXPECT_LE(right, 200.5f);
  // The last letter has to be clearly lower than the first, or the text fitted the width only by
  // being cut or squeezed. Half a line allows for letters of different shape.
  EXPECT_LT(wrapped.back().y0, wrapped.front().y0 - lineStep / 2);
  t->horizontalOverflow = HorizontalWrapMode::Overflow;
  std::vector<Box> flat = Inked(Mesh(t));
  EXPECT_NEAR(flat.back().y0, flat.front().y0, lineStep / 2);
  EXPECT_GT(flat.back().x1, 200);
  // The ink leaves out the bearings at both ends, hence the tolerance.
  EXPECT_NEAR(t->preferredWidth(), flat.back().x1 - flat.front().x0, 4);

  // CJK text has no spaces: it breaks between characters.
  t->horizontalOverflow = HorizontalWrapMode::Wrap;
  t->text = "汉字汉字汉字汉字汉字汉字汉字汉字汉字汉字汉字汉字";
  std::vector<Box> cjk = Inked(Mesh(t));
  // 24 characters of about 20 units need some 480 units, far more than the 200 available, so there
  // must be several lines.
  ASSERT_EQ(cjk.size(), 24u);
  for (const Box& b : cjk) EXPECT_LE(b.x1, 200.5f);
  EXPECT_LT(cjk.back().y0, cjk.front().y0 - lineStep / 2);
}

TEST_F(TextTest, GlyphsComeFromTheAtlasTheDrawNames) {
  MakeText("Skiff 启动");
  Step();
  const DrawItem* d = Engine::Instance()->System<RenderSystem>().nullBackend()->Find("label");
  ASSERT_NE(d, nullptr);
  const Texture* atlas = d->texture.get();
  ASSERT_NE(atlas, nullptr);
  // Every inked quad's uvs cover atlas pixels that have ink.
  const std::vector<uint8_t>& px = atlas->pixels();
  ASSERT_EQ(px.size(), static_cast<size_t>(atlas->width()) * atlas->height() * 4);
  int inked = 0;
  for (size_t q = 0; q + 3 < d->quads.size(); q += 4) {
    // Texture coordinates run from 0 to 1; multiplied by the atlas size they give the pixel
    // columns and rows the glyph occupies.
    const Vector2 lo = d->quads[q].uv, hi = d->quads[q + 2].uv;  // bottom-left, top-right
    // The space has no area in the atlas and is not searched for ink.
    if (hi.x <= lo.x) continue;
    ++inked;
    int alpha = 0;
    // Pixels are four bytes each, row after row, and the byte at offset 3 is alpha. The strongest
    // alpha in the glyph's area is kept, so one solid pixel is enough.
    for (int y = static_cast<int>(lo.y * atlas->height()); y < static_cast<int>(hi.y * atlas->height()); ++y)
      for (int x = static_cast<int>(lo.x * atlas->width()); x < static_cast<int>(hi.x * atlas->width()); ++x)
        alpha = std::max<int>(alpha, px[(static_cast<size_t>(y) * atlas->width() + x) * 4 + 3]);
    EXPECT_GT(alpha, 128) << q / 4;
  }
  // Five Latin letters and two Chinese characters have ink; the space brings the quads to eight.
  EXPECT_EQ(inked, 7);
  EXPECT_EQ(d->quads.size(), 8u * 4);
}

TEST_F(TextTest, ABadFontDrawsNothingAndSaysSo) {
  auto bad = std::make_unique<Font>(std::vector<uint8_t>{1, 2, 3, 4}, "bad", 0);
  // The expected console message names the font by this name.
  bad->setName("bad");
  Text* t = MakeText("x");
  t->font = bad.get();
  Step();
  // The label yields no draw item at all, not an item with empty quads.
  EXPECT_EQ(Engine::Instance()->System<RenderSystem>().nullBackend()->Find("label"), nullptr);
  EXPECT_TRUE(mConsole->Contains("Font bad: not a font FreeType can read")) << mConsole->Dump();
}

TEST_F(TextTest, MoreGlyphsThanTheAtlasHoldsClearItOnceAFrame) {
  // 80 different characters at 256 pixels: more than a 2048x2048 atlas holds.
  std::string many;
  // Encodes each code point as three UTF-8 bytes: 0x4E00 becomes E4 B8 80. This form fits the
  // whole range used here.
  for (char32_t c = 0x4E00; c < 0x4E00 + 80; ++c) {
    many += static_cast<char>(0xE0 | (c >> 12));
    many += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    many += static_cast<char>(0x80 | (c & 0x3F));
  }
  Text* t = MakeText(many);
  t->fontSize = 400;  // drawn at the largest pixel size
  FontFace* face = Engine::Instance()->System<FontLibrary>().FaceFor(font.get());
  ASSERT_NE(face, nullptr);
  for (int frame = 1; frame <= 2; ++frame) {
    // The generation goes up when the atlas is cleared, so the difference is the number of clears
    // in this frame. The second frame begins with the atlas the first one filled.
    const int before = face->generation();
    Step();
    EXPECT_LE(face->generation() - before, 1) << frame;
    const DrawItem* d = Engine::Instance()->System<RenderSystem>().nullBackend()->Find("label");
    ASSERT_NE(d, nullptr);
    // Characters that found no room still have their quads, so the vertex count does not depend on
    // the atlas.
    EXPECT_EQ(d->quads.size(), 80u * 4);
  }
  EXPECT_EQ(face->atlasWidth(), FontFace::MAX_ATLAS);
  EXPECT_EQ(face->atlasHeight(), FontFace::MAX_ATLAS);
}

TEST_F(TextTest, EveryChangeOfALabelShowsInItsNextMesh) {
  // Aligned to the right, the ink's right edge follows the width of the rect, which makes a stale
  // layout visible.
  Text* t = MakeText("Ab", TextAnchor::UpperRight);
  // Both helpers build the mesh anew on each call, so they show the label as it is at that moment.
  auto right = [&] {
    float x = 0;
    for (const Box& b : Inked(Mesh(t))) x = std::max(x, b.x1);
    return x;
  };
  auto height = [&] {
    const std::vector<Box> ink = Inked(Mesh(t));
    return ink.empty() ? 0 : ink[0].y1 - ink[0].y0;
  };
  EXPECT_NEAR(right(), 200, 4);
  EXPECT_NEAR(right(), 200, 4);  // the same layout again
  // The pivot is at the left edge, so a width of 300 moves the right edge from 200 to 300.
  t->rectTransform()->setSizeDelta({300, 100});
  EXPECT_NEAR(right(), 300, 4);
  const float small = height();
  t->fontSize = 40;
  EXPECT_NEAR(height(), 2 * small, 2);
  t->color = {1, 0, 0, 1};
  EXPECT_EQ(Mesh(t)[0].color, Color32(255, 0, 0, 255));
  t->lineSpacing = 3;
  t->text = "A\nb";
  const std::vector<Box> ink = Inked(Mesh(t));
  ASSERT_EQ(ink.size(), 2u);
  // Three line heights at size 40 come to about 120 units; with the earlier spacing of 1 the gap
  // would be far below 100.
  EXPECT_GT(ink[0].y0 - ink[1].y0, 100);
}

}  // namespace
}  // namespace skiff
