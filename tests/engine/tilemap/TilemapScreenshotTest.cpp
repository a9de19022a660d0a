// Tile maps through the SDL backend's software renderer.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tilemap/Tilemap.h"
#include "engine/tilemap/TilemapRenderer.h"
#include "tests/support/Screenshot.h"

namespace skiff {
namespace {

constexpr uint32_t RED = 0xff0000ff, GREEN = 0x00ff00ff, BLUE = 0x0000ffff, WHITE = 0xffffffff, BLACK = 0x000000ff;

// 80 x 60 pixels showing x -2 to 6 and y -1.5 to 4.5: 10 pixels a unit.
class TilemapScreenshotTest : public test::ScreenshotTest {
 protected:
  void SetUp() override {
    ScreenshotTest::SetUp();
    SetScreen(80, 60);
    SceneObject* cam = SceneObject::Create("Camera");
    cam->setTag("MainCamera");
    cam->transform()->setPosition({2, 1.5f, -10});
    auto* c = cam->AddComponent<Camera>();
    c->orthographicSize = 3;
    c->backgroundColor = {0, 0, 0, 1};
    // A sheet of two 2 x 2 tiles, rows bottom to top: red over green on the
    // left, blue over white on the right.
    sheet = std::make_unique<Texture>(4, 2);
    std::vector<uint8_t> rgba;
    for (uint32_t p : {GREEN, GREEN, WHITE, WHITE, RED, RED, BLUE, BLUE})
      for (int s : {24, 16, 8, 0}) rgba.push_back(static_cast<uint8_t>(p >> s));
    sheet->SetPixels(std::move(rgba));
  }
  std::unique_ptr<Texture> sheet;
  std::vector<std::unique_ptr<Sprite>> sprites;
};

TEST_F(TilemapScreenshotTest, TilesFillTheirCellsUnderTheCharacters) {
  // Each tile's sprite is half a tile's height: stretched to a whole cell.
  sprites.push_back(std::make_unique<Sprite>(sheet.get(), Rect{0, 1, 2, 1}));  // red
  sprites.push_back(std::make_unique<Sprite>(sheet.get(), Rect{2, 0, 2, 1}));  // white
  Tile red, white;
  red.sprite = sprites[0].get();
  white.sprite = sprites[1].get();
  SceneObject* o = SceneObject::Create("ground");
  Tilemap* map = o->AddComponent<Tilemap>();
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) map->SetTile(x, y, (x + y) % 2 ? &white : &red);
  o->AddComponent<TilemapRenderer>()->sortingOrder = -1;
  // A character standing in cell (1, 1), drawn over the map.
  sprites.push_back(std::make_unique<Sprite>(sheet.get(), Rect{2, 1, 2, 1}, Vector2{0, 0}, 4));
  SceneObject* chr = SceneObject::Create("walker");
  chr->transform()->setPosition({1.25f, 1.25f, 0.00125f});
  chr->AddComponent<SpriteRenderer>()->sprite = sprites.back().get();

  const FrameImage& img = Shot();
  // Cell (x, y) spans pixels 20 + 10x to 30 + 10x across, and 35 - 10y to
  // 45 - 10y down from the top.
  EXPECT_EQ(img.At(25, 40), RED);    // cell (0, 0)
  EXPECT_EQ(img.At(35, 40), WHITE);  // cell (1, 0)
  EXPECT_EQ(img.At(25, 30), WHITE);  // cell (0, 1)
  EXPECT_EQ(img.At(55, 20), WHITE);  // cell (3, 2)
  EXPECT_EQ(img.At(35, 31), BLUE);   // the walker: 0.5 x 0.25 units from (1.25, 1.25)
  EXPECT_EQ(img.At(31, 27), RED);    // cell (1, 1) around it
  EXPECT_EQ(img.At(19, 40), BLACK);  // left of the map
  EXPECT_EQ(img.At(25, 46), BLACK);  // below it
  EXPECT_TRUE(test::MatchesReference(img, "tilemap_cells"));
}

TEST_F(TilemapScreenshotTest, NeighbouringTilesLeaveNoSeamAtAnyScale) {
  // One white tile over 8 x 6 cells, seen at sizes and offsets that put
  // the cell edges between pixels: no background may show inside the map.
  sprites.push_back(std::make_unique<Sprite>(sheet.get(), Rect{2, 0, 2, 1}));
  Tile white;
  white.sprite = sprites[0].get();
  SceneObject* o = SceneObject::Create("ground");
  Tilemap* map = o->AddComponent<Tilemap>();
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) map->SetTile(x, y, &white);
  o->AddComponent<TilemapRenderer>();
  Camera* cam = Camera::main();
  struct Case {
    float size;
    Vector2 at;
  } cases[] = {{3.2f, {4, 3}}, {3.0f, {4.37f, 3.21f}}, {2.9f, {3.93f, 2.77f}}, {3.7f, {4.05f, 3.5f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " " << c.at);
    cam->orthographicSize = c.size;
    cam->transform()->setPosition({c.at.x, c.at.y, -10});
    const FrameImage& img = Shot();
    // The map's pixels, one pixel in from its edges.
    const float perUnit = 30 / c.size;
    const int x0 = static_cast<int>(std::ceil(40 + (0 - c.at.x) * perUnit)) + 1;
    const int x1 = static_cast<int>(std::floor(40 + (8 - c.at.x) * perUnit)) - 1;
    const int y0 = static_cast<int>(std::ceil(30 - (6 - c.at.y) * perUnit)) + 1;
    const int y1 = static_cast<int>(std::floor(30 - (0 - c.at.y) * perUnit)) - 1;
    int seams = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, 60); ++y)
      for (int x = std::max(x0, 0); x < std::min(x1, 80); ++x) seams += img.At(x, y) != WHITE;
    EXPECT_EQ(seams, 0);
  }
}

}  // namespace
}  // namespace skiff
