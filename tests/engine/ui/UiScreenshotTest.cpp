// The UI as the software renderer draws it, against reference images in
// tests/fixtures/screenshots (made once by this code and checked by eye).
#include <fstream>
#include <memory>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Text.h"
#include "tests/support/Screenshot.h"

namespace skiff {
namespace {

// Colours are packed as RGBA with red in the top byte, the order MakeTexture and Near take them
// apart in.
constexpr uint32_t RED = 0xff0000ff, GREEN = 0x00ff00ff, BLUE = 0x0000ffff, WHITE = 0xffffffff, BLACK = 0x000000ff;

std::unique_ptr<Texture> MakeTexture(int w, int h, const std::vector<uint32_t>& px) {
  auto t = std::make_unique<Texture>(w, h);
  std::vector<uint8_t> rgba;
  // The shifts go from the top byte down, so 0xff0000ff becomes 255, 0, 0, 255. The first row of
  // px is the bottom row of the picture.
  for (uint32_t p : px)
    for (int s : {24, 16, 8, 0}) rgba.push_back(static_cast<uint8_t>(p >> s));
  t->SetPixels(std::move(rgba));
  return t;
}

// Returns null when neither font file opens; the tests that need text then skip themselves, and
// the others run without a font.
std::unique_ptr<Font> CjkFont() {
  for (const char* path :
       {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"}) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) continue;
    std::vector<uint8_t> bytes(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return std::make_unique<Font>(std::move(bytes), "cjk", 0);
  }
  return nullptr;
}

// Compares red, green and blue, each within tol, and leaves alpha out. Blended colours need the
// margin for rounding.
bool Near(uint32_t got, uint32_t want, int tol = 3) {
  for (int s : {24, 16, 8})
    if (std::abs(static_cast<int>((got >> s) & 0xff) - static_cast<int>((want >> s) & 0xff)) > tol) return false;
  return true;
}

class UiScreenshotTest : public test::ScreenshotTest {
 protected:
  void SetUp() override {
    ScreenshotTest::SetUp();
    // The coordinates in the tests and the reference images are tied to this size.
    SetScreen(160, 120);
    canvas = SceneObject::Create("Canvas", nullptr, true);
    canvas->AddComponent<Canvas>();  // overlay: canvas units are screen pixels
  }
  // A rect of `r` screen pixels (origin bottom-left) under `parent`.
  SceneObject* Place(const std::string& name, Rect r, Transform* parent = nullptr) {
    SceneObject* o = SceneObject::Create(name, parent ? parent : canvas->transform(), true);
    RectTransform* rt = o->rectTransform() ? o->rectTransform() : o->AddComponent<RectTransform>();
    // With anchors and pivot in the lower-left corner, the anchored position is the distance from
    // the parent's corner to this rect's corner. Under another parent, r is therefore relative to
    // that parent and not to the screen.
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({0, 0});
    rt->setPivot({0, 0});
    rt->setAnchoredPosition(r.min());
    rt->setSizeDelta(r.size());
    return o;
  }
  Image* Plain(const std::string& name, Rect r, Color c, Transform* parent = nullptr) {
    auto* img = Place(name, r, parent)->AddComponent<Image>();
    img->color = c;
    return img;
  }
  Text* Label(const std::string& s, Rect r, TextAnchor a, int size = 16) {
    auto* t = Place("Label", r)->AddComponent<Text>();
    // The label borrows the font, so NeedFont has to succeed before a label is made.
    t->font = font.get();
    t->text = s;
    t->alignment = a;
    t->fontSize = size;
    return t;
  }
  bool NeedFont() {
    font = CjkFont();
    return font != nullptr;
  }
  // Pixel (x, y) from the bottom-left corner, as the UI places things.
  uint32_t At(const FrameImage& img, int x, int y) { return img.At(x, img.height - 1 - y); }

  SceneObject* canvas = nullptr;
  std::unique_ptr<Font> font;
  std::vector<std::unique_ptr<Object>> keep;
};

// Track and bar have the same rect, x from 20 to 140. At half, the bar ends at x = 80, so x = 50
// shows the bar and x = 110 the track below it.
TEST_F(UiScreenshotTest, AFilledImageAtHalfShowsItsLeftHalfOverTheTrack) {
  Plain("Track", {20, 50, 120, 20}, {0.2f, 0.2f, 0.2f, 1});
  Image* bar = Plain("Bar", {20, 50, 120, 20}, {0.2f, 0.6f, 1, 1});
  bar->type = ImageType::Filled;
  bar->fillMethod = FillMethod::Horizontal;
  bar->setFillAmount(0.5f);
  const FrameImage& img = Shot();
  // 0.2, 0.6 and 1 times 255 are 0x33, 0x99 and 0xff.
  EXPECT_TRUE(Near(At(img, 50, 60), 0x3399ffff));
  EXPECT_TRUE(Near(At(img, 110, 60), 0x333333ff));
  // Left of both images there is just the cleared background.
  EXPECT_EQ(At(img, 10, 60), BLACK);
  EXPECT_TRUE(test::MatchesReference(img, "ui_fill_half"));
}

TEST_F(UiScreenshotTest, ASlicedImageKeepsItsCornersAndStretchesItsMiddle) {
  // 12x12: a 4-pixel red frame with green edges' middles and a blue centre.
  std::vector<uint32_t> px;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      // The outer four pixels on each side count as edge. Both edges at once make a corner, one
      // alone makes a side, and neither makes the centre.
      const bool edgeX = x < 4 || x >= 8, edgeY = y < 4 || y >= 8;
      px.push_back(edgeX && edgeY ? RED : edgeX || edgeY ? GREEN : BLUE);
    }
  auto tex = MakeTexture(12, 12, px);
  auto sprite = std::make_unique<Sprite>(tex.get());
  // The border matches the 4-pixel frame, so the cuts fall exactly where the colours change.
  sprite->border = {4, 4, 4, 4};
  Image* img = Place("Panel", {10, 20, 140, 80})->AddComponent<Image>();
  img->sprite = sprite.get();
  img->type = ImageType::Sliced;
  const FrameImage& shot = Shot();
  EXPECT_EQ(At(shot, 11, 21), RED);    // a corner stays 4 pixels
  EXPECT_EQ(At(shot, 80, 21), GREEN);  // the bottom edge stretches
  EXPECT_EQ(At(shot, 80, 60), BLUE);   // the middle
  // The panel ends at x = 150 and y = 100, so this lies within the 4 pixels of the upper-right
  // corner.
  EXPECT_EQ(At(shot, 148, 98), RED);
  EXPECT_TRUE(test::MatchesReference(shot, "ui_sliced"));
}

TEST_F(UiScreenshotTest, TextInThreeAlignments) {
  if (!NeedFont()) GTEST_SKIP() << "no CJK font: tools/bootstrap installs fonts-wqy-microhei";
  Plain("Box", {10, 10, 140, 100}, {0.15f, 0.15f, 0.3f, 1});
  // The three labels share one rect, so their alignment alone keeps them apart.
  Label("Upper left", {10, 10, 140, 100}, TextAnchor::UpperLeft);
  Label("Middle", {10, 10, 140, 100}, TextAnchor::MiddleCenter);
  Label("Lower right", {10, 10, 140, 100}, TextAnchor::LowerRight);
  EXPECT_TRUE(test::MatchesReference(Shot(), "ui_text_alignments"));
}

TEST_F(UiScreenshotTest, AChineseLabel) {
  if (!NeedFont()) GTEST_SKIP() << "no CJK font: tools/bootstrap installs fonts-wqy-microhei";
  Label("正在更新文件\n你好，世界", {0, 0, 160, 120}, TextAnchor::MiddleCenter, 20)->color = {1, 0.9f, 0.4f, 1};
  const FrameImage& img = Shot();
  int lit = 0;
  // The shift leaves the red byte. The label's red is 1 and the background is black, so this
  // counts the pixels that strokes mostly cover.
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) lit += (img.At(x, y) >> 24) > 128;
  EXPECT_GT(lit, 300);  // strokes, not boxes of nothing
  EXPECT_TRUE(test::MatchesReference(img, "ui_text_cjk"));
}

TEST_F(UiScreenshotTest, ACanvasGroupAtHalfFadesWhatIsBelowIt) {
  Plain("Back", {0, 0, 160, 120}, {1, 1, 1, 1});
  SceneObject* group = Place("Group", {20, 20, 120, 80});
  group->AddComponent<CanvasGroup>()->setAlpha(0.5f);
  // Placed relative to the group at (20, 20), so red covers x from 20 to 80 on the screen and blue
  // from 80 to 140.
  Plain("Red", {0, 0, 60, 80}, {1, 0, 0, 1}, group->transform());
  Plain("Blue", {60, 0, 60, 80}, {0, 0, 1, 0.5f}, group->transform());  // its own alpha too
  const FrameImage& img = Shot();
  // Red at 0.5 over white leaves half of the white in green and blue, about 0x80.
  EXPECT_TRUE(Near(At(img, 40, 60), 0xff8080ff));
  // The group's 0.5 times the colour's 0.5 is 0.25, so 0.75 of the white stays in red and green:
  // 191, or 0xbf.
  EXPECT_TRUE(Near(At(img, 120, 60), 0xbfbfffff));
  EXPECT_EQ(At(img, 5, 5), WHITE);
  EXPECT_TRUE(test::MatchesReference(img, "ui_group_alpha"));
}

TEST_F(UiScreenshotTest, ARawImageShowsItsUvRect) {
  // 4x4 texture of quadrants: red, green (bottom row), blue, white (top row).
  std::vector<uint32_t> px;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) px.push_back(y < 2 ? (x < 2 ? RED : GREEN) : (x < 2 ? BLUE : WHITE));
  // The texture's rows start at the bottom, which is why y < 2 above is the bottom half.
  auto tex = MakeTexture(4, 4, px);
  auto* whole = Place("Whole", {10, 30, 60, 60})->AddComponent<RawImage>();
  whole->texture = tex.get();
  auto* part = Place("Part", {90, 30, 60, 60})->AddComponent<RawImage>();
  part->texture = tex.get();
  part->uvRect = {0.5f, 0, 0.5f, 1};  // the right half: green below white
  const FrameImage& img = Shot();
  EXPECT_EQ(At(img, 15, 35), RED);
  // Each quadrant covers 30 x 30 pixels of the square from (10, 30) to (70, 90), so this point is
  // in the upper right one.
  EXPECT_EQ(At(img, 65, 85), WHITE);
  // Near the left edge of the second image. With the whole texture shown it would be red; the
  // right half stretched over the full width makes it green.
  EXPECT_EQ(At(img, 95, 35), GREEN);
  EXPECT_EQ(At(img, 145, 35), GREEN);
  EXPECT_EQ(At(img, 95, 85), WHITE);
  EXPECT_TRUE(test::MatchesReference(img, "ui_raw_image_uv"));
}

TEST_F(UiScreenshotTest, AScrollViewportCutsItsContent) {
  Plain("Frame", {28, 18, 104, 84}, {0.3f, 0.3f, 0.3f, 1});
  SceneObject* view = Place("Viewport", {30, 20, 100, 80});
  view->AddComponent<RectMask2D>();
  Plain("ViewBack", {0, 0, 100, 80}, {0, 0, 0, 1}, view->transform());
  // The offset puts the content's corner at (10, -10) on the screen, below and left of the
  // viewport's (30, 20).
  SceneObject* content = Place("Content", {-20, -30, 140, 200}, view->transform());  // scrolled
  const Color rows[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 1, 1}};
  // Row i starts at y = -10 + 40 * i on the screen and is 36 high: row 0 covers -10 ... 26 and row
  // 2 covers 70 ... 106. The rows run from x = 10 to 150, wider than the viewport on both sides.
  for (int i = 0; i < 5; ++i)
    Plain("Row" + std::to_string(i), {0, static_cast<float>(i) * 40, 140, 36}, rows[i], content->transform());
  const FrameImage& img = Shot();
  EXPECT_EQ(At(img, 31, 21), RED);                 // row 0, cut at the viewport's corner
  EXPECT_TRUE(Near(At(img, 29, 21), 0x4d4d4dff));  // the frame outside: the row does not spill
  // Row 2 would reach y = 106 without the mask, but the viewport ends at 100, so the frame shows
  // here. Its 0.3 is 0x4d.
  EXPECT_TRUE(Near(At(img, 80, 101), 0x4d4d4dff));
  EXPECT_EQ(At(img, 80, 98), BLUE);  // row 2 reaches the top edge
  EXPECT_TRUE(test::MatchesReference(img, "ui_scroll_clip"));
}

}  // namespace
}  // namespace skiff
