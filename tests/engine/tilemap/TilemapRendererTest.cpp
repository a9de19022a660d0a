/*
 * Runs tile maps through whole engine frames and checks the draw items listed by the null render
 * backend, so geometry, culling and draw order are tested as numbers, without pixels. Each test
 * builds scene objects that hold a map and its renderer, steps a frame and reads the list. The
 * list holds just the last frame's draws, so a change to the scene shows in it only after another
 * step.
 */
#include "engine/tilemap/TilemapRenderer.h"

#include <memory>

#include "engine/core/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/tilemap/Tilemap.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

class TilemapRendererTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The 2:1 shape is why an orthographicSize of 2 reaches 4 units to each side of a camera.
    Screen::SetResolution(200, 100);
    texA = std::make_unique<Texture>(64, 32);
    texB = std::make_unique<Texture>(16, 16);
    a = std::make_unique<Sprite>(texA.get(), Rect{32, 0, 32, 32});
    b = std::make_unique<Sprite>(texB.get(), Rect{0, 0, 16, 16});
    tileA.sprite = a.get();
    tileB.sprite = b.get();
  }

  // A 20 x 10 map of A tiles with a column of B tiles at x 15.
  TilemapRenderer* MakeLevel() {
    SceneObject* o = SceneObject::Create("ground");
    Tilemap* map = o->AddComponent<Tilemap>();
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 20; ++x) map->SetTile(x, y, x == 15 ? &tileB : &tileA);
    return o->AddComponent<TilemapRenderer>();
  }

  Camera* MakeCamera(Vector3 pos, float size) {
    SceneObject* o = SceneObject::Create("Camera");
    o->setTag("MainCamera");
    o->transform()->setPosition(pos);
    Camera* cam = o->AddComponent<Camera>();
    cam->orthographicSize = size;
    return cam;
  }

  const std::vector<DrawItem>& Draws() { return Engine::Instance()->System<RenderSystem>().nullBackend()->drawList(); }

  std::unique_ptr<Texture> texA, texB;
  std::unique_ptr<Sprite> a, b;
  Tile tileA, tileB;
};

TEST_F(TilemapRendererTest, EachTileFillsItsCellWithItsSprite) {
  SceneObject* o = SceneObject::Create("map");
  o->transform()->setPosition({1, 2, 0});
  o->transform()->setLocalScale({2, 3, 1});
  Tilemap* map = o->AddComponent<Tilemap>();
  map->SetTile(0, 0, &tileA);
  map->SetTile(1, -1, &tileA);
  auto* r = o->AddComponent<TilemapRenderer>();
  r->color = {1, 0.5f, 1, 0.5f};
  Step();
  ASSERT_EQ(Draws().size(), 1u);
  const DrawItem& d = Draws()[0];
  EXPECT_EQ(d.name, "map");
  EXPECT_EQ(d.type, "TilemapRenderer");
  EXPECT_EQ(d.texture.get(), texA.get());
  EXPECT_FLOAT_EQ(d.alpha, 0.5f);
  ASSERT_EQ(d.quads.size(), 8u);
  // Cell (1, -1) first: y runs first in the rows below.
  const Vector2 corners[4] = {{1, 2}, {1, 5}, {3, 5}, {3, 2}};
  // Cell (0, 0) starts at the map's position (1, 2), and the 2 x 3 scale takes it to (3, 5). Its
  // vertices run bottom left, top left, top right, bottom right.
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(d.quads[4 + i].position.x, corners[i].x, 1e-5) << i;
    EXPECT_NEAR(d.quads[4 + i].position.y, corners[i].y, 1e-5) << i;
  }
  EXPECT_NEAR(d.quads[0].position.x, 3, 1e-5);
  EXPECT_NEAR(d.quads[0].position.y, -1, 1e-5);
  // The sprite is the right half of a 64 pixel wide texture: u starts at 32 / 64 = 0.5 and ends at
  // 1.
  EXPECT_EQ(d.quads[0].uv, Vector2(0.5f, 0));
  EXPECT_EQ(d.quads[2].uv, Vector2(1, 1));
  EXPECT_EQ(d.quads[0].color, r->color);
  // Cell (1, -1) starts at (1 + 2, 2 - 3) = (3, -1), so the two cells together span x 1 to 5 and y
  // -1 to 5.
  EXPECT_NEAR(d.rect.x, 1, 1e-5);
  EXPECT_NEAR(d.rect.y, -1, 1e-5);
  EXPECT_NEAR(d.rect.width, 4, 1e-5);
  EXPECT_NEAR(d.rect.height, 6, 1e-5);
  const Rect bounds = r->bounds();
  EXPECT_NEAR(bounds.y, -1, 1e-5);
  EXPECT_NEAR(bounds.height, 6, 1e-5);

  // A tile without a picture draws nothing; an empty map no draw at all.
  map->SetTile(0, 0, nullptr);
  map->SetTile(1, -1, nullptr);
  Tile blank;
  map->SetTile(0, 0, &blank);
  Step();
  EXPECT_TRUE(Draws().empty());
}

TEST_F(TilemapRendererTest, DrawsOnlyTheCellsTheCameraSeesOneDrawPerTexture) {
  TilemapRenderer* r = MakeLevel();
  // Without a camera the whole map is drawn.
  Step();
  ASSERT_EQ(Draws().size(), 2u);
  EXPECT_EQ(Draws()[0].texture.get(), texA.get());
  EXPECT_EQ(Draws()[0].quads.size(), 190u * 4);
  EXPECT_EQ(Draws()[1].texture.get(), texB.get());
  EXPECT_EQ(Draws()[1].quads.size(), 10u * 4);

  // 2 units up and down, 4 left and right of (5, 5): x 1 to 9, y 3 to 7.
  Camera* cam = MakeCamera({5, 5, -10}, 2);
  // Column 9 counts although the view only touches its left edge: 1 to 9 makes nine columns, 3 to
  // 7 five rows. Column 15 is out of view, so its texture gets no draw.
  EXPECT_EQ(r->VisibleCells(), (BoundsInt{1, 3, 9, 5}));
  Step();
  ASSERT_EQ(Draws().size(), 1u);
  EXPECT_EQ(Draws()[0].quads.size(), 45u * 4);
  EXPECT_NEAR(Draws()[0].rect.x, 1, 1e-5);
  EXPECT_NEAR(Draws()[0].rect.width, 9, 1e-5);

  cam->transform()->setPosition({17, 1, -10});  // x 13 to 21, y -1 to 3
  // Row -1 and the columns past 19 are cut off at the map's bounds, which leaves 7 x 4 cells; 4 of
  // those 28 lie in column 15.
  EXPECT_EQ(r->VisibleCells(), (BoundsInt{13, 0, 7, 4}));
  Step();
  ASSERT_EQ(Draws().size(), 2u);
  EXPECT_EQ(Draws()[0].quads.size(), 24u * 4);
  EXPECT_EQ(Draws()[1].quads.size(), 4u * 4);

  // A moved map is culled in its own cells.
  r->transform()->setPosition({10, 0, 0});
  // World x 13 to 21 less the map's 10 is 3 to 11 in its own cells, nine columns.
  EXPECT_EQ(r->VisibleCells(), (BoundsInt{3, 0, 9, 4}));
  cam->transform()->setPosition({-100, 0, -10});
  EXPECT_EQ(r->VisibleCells().area(), 0);
  Step();
  EXPECT_TRUE(Draws().empty());
}

TEST_F(TilemapRendererTest, LayersDrawBySortingOrderAndCharactersOverThemByDepth) {
  TilemapRenderer* ground = MakeLevel();
  ground->sortingOrder = -1;
  SceneObject* roof = SceneObject::Create("roof");
  roof->AddComponent<Tilemap>()->SetTile(3, 3, &tileB);
  roof->AddComponent<TilemapRenderer>()->sortingOrder = 1;
  SceneObject* walkers = SceneObject::Create("walkers");
  // Depth follows y (z = y / 1000): the one lower on the screen is nearer.
  for (auto [name, y] : {std::pair{"low", 2.0f}, std::pair{"high", 12.5f}}) {
    SceneObject* w = SceneObject::Create(name, walkers->transform());
    w->transform()->setLocalPosition({1, y, y * 0.001f});
    // The renderer is added before its map here, so it must not depend on finding one at its own
    // creation.
    w->AddComponent<TilemapRenderer>();
    w->AddComponent<Tilemap>()->SetTile(0, 0, &tileA);
  }
  Step();
  std::vector<std::string> order;
  for (const DrawItem& d : Draws()) order.push_back(d.name);
  // The ground appears twice, once per texture. Both walkers sort between -1 and 1, so depth
  // decides: "high" at z 0.0125 is farther away than "low" at 0.002 and is drawn first.
  EXPECT_EQ(order, (std::vector<std::string>{"ground", "ground", "high", "low", "roof"}));
}

}  // namespace
}  // namespace skiff
