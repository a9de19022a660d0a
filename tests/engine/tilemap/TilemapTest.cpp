#include "engine/tilemap/Tilemap.h"

#include <memory>

#include "engine/core/Template.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

class TilemapTest : public test::EngineTest {
 protected:
  Tilemap* MakeMap(const std::string& name = "map") { return SceneObject::Create(name)->AddComponent<Tilemap>(); }
  void SetUp() override {
    EngineTest::SetUp();
    texture = std::make_unique<Texture>(64, 32);
    grassSprite = std::make_unique<Sprite>(texture.get(), Rect{0, 0, 32, 32});
    waterSprite = std::make_unique<Sprite>(texture.get(), Rect{32, 0, 32, 32});
  }
  std::unique_ptr<Texture> texture;
  std::unique_ptr<Sprite> grassSprite, waterSprite;
};

TEST_F(TilemapTest, CellsHoldOneSharedTilePerKindAndGrowTheBounds) {
  Tilemap* map = MakeMap();
  EXPECT_EQ(map->cellBounds(), (BoundsInt{0, 0, 0, 0}));
  Tile g;
  g.sprite = grassSprite.get();
  Tile w;
  w.sprite = waterSprite.get();
  map->SetTile(2, 3, &g);
  EXPECT_EQ(map->cellBounds(), (BoundsInt{2, 3, 1, 1}));
  map->SetTile(-1, 5, &w);
  map->SetTile(4, 3, &g);
  EXPECT_EQ(map->cellBounds(), (BoundsInt{-1, 3, 6, 3}));
  // Growing kept what was there; one look is one Tile, owned by the map.
  ASSERT_NE(map->GetTile(2, 3), nullptr);
  EXPECT_EQ(map->GetTile(2, 3), map->GetTile(4, 3));
  EXPECT_NE(map->GetTile(2, 3), &g);
  EXPECT_EQ(map->GetTile(2, 3)->sprite.get(), grassSprite.get());
  EXPECT_EQ(map->GetTile(-1, 5)->sprite.get(), waterSprite.get());
  EXPECT_EQ(map->tileKinds().size(), 2u);
  EXPECT_FALSE(map->HasTile(3, 3));
  EXPECT_FALSE(map->HasTile(100, 100));
  EXPECT_EQ(map->GetTile(-2, 3), nullptr);

  // x first, then y; cells outside the bounds read empty.
  const std::vector<Tile*> block = map->GetTilesBlock({1, 3, 4, 3});
  ASSERT_EQ(block.size(), 12u);
  EXPECT_EQ(block[1], map->GetTile(2, 3));  // i 1, j 0
  EXPECT_EQ(block[3], map->GetTile(4, 3));  // i 3, j 0
  for (size_t i : {0u, 2u, 4u, 8u, 11u}) EXPECT_EQ(block[i], nullptr) << i;
  EXPECT_EQ(map->GetTilesBlock({-5, -5, 0, 3}).size(), 0u);

  map->SetTile(2, 3, nullptr);
  EXPECT_FALSE(map->HasTile(2, 3));
  map->SetTile(50, 50, nullptr);  // clearing outside changes nothing
  EXPECT_EQ(map->cellBounds(), (BoundsInt{-1, 3, 6, 3}));

  // Shrinking keeps the overlap; a size past the limit is refused.
  map->setCellBounds({3, 3, 2, 1});
  EXPECT_TRUE(map->HasTile(4, 3));
  EXPECT_FALSE(map->HasTile(-1, 5));
  map->setCellBounds({0, 0, 4096, 4096});
  EXPECT_EQ(map->cellBounds(), (BoundsInt{3, 3, 2, 1}));
  EXPECT_TRUE(mConsole->Contains("Tilemap map: bounds of 4096 x 4096 cells refused"));
  map->setCellBounds({INT32_MAX - 1, 0, 2, 1});
  EXPECT_EQ(map->cellBounds(), (BoundsInt{3, 3, 2, 1}));
  // A cell too far out for the limit holds nothing and keeps the bounds.
  map->SetTile(3, 3'000'000, &g);
  EXPECT_EQ(map->cellBounds(), (BoundsInt{3, 3, 2, 1}));
  map->SetTile(INT32_MAX, INT32_MAX, &g);
  EXPECT_EQ(map->cellBounds(), (BoundsInt{3, 3, 2, 1}));
}

TEST_F(TilemapTest, TemplatesCarryBoundsAndCells) {
  // Kind 2's sprite names no loaded asset: its cells still hold a tile,
  // without a picture (a block layer needs none).
  const nlohmann::json node = {
      {"name", "level"},
      {"components",
       {{{"component", "Tilemap"},
         {"cellBounds", {1, -1, 3, 2}},
         {"tiles",
          {{"sprites", {{{"id", grassSprite->GetInstanceID()}}, {{"asset", "no/such.png/x"}, {"type", "Sprite"}}}},
           {"cells", {1, 0, 2, 0, 0, 1}}}}}}}};
  SceneObject* o = InstantiateTemplate(node);
  ASSERT_NE(o, nullptr);
  Tilemap* map = o->GetComponent<Tilemap>();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->cellBounds(), (BoundsInt{1, -1, 3, 2}));
  EXPECT_EQ(map->GetTile(1, -1)->sprite.get(), grassSprite.get());
  ASSERT_TRUE(map->HasTile(3, -1));
  EXPECT_EQ(map->GetTile(3, -1)->sprite.get(), nullptr);
  EXPECT_EQ(map->GetTile(3, 0), map->GetTile(1, -1));
  EXPECT_FALSE(map->HasTile(2, -1));
  const nlohmann::json back = SerializeTemplate(*o)["components"][1];
  EXPECT_EQ(back["cellBounds"], node["components"][0]["cellBounds"]);
  EXPECT_EQ(back["tiles"]["cells"], node["components"][0]["tiles"]["cells"]);

  // Bad values leave the field as it was, with a warning each.
  struct Case {
    const char* what;
    nlohmann::json bounds, tiles;
  } cases[] = {
      {"too big", {0, 0, 4096, 1025}, nullptr},
      {"negative size", {0, 0, -1, 2}, nullptr},
      {"far corner past 32 bits", {2147483000, 0, 1000, 1}, nullptr},
      {"fractional", {0.5, 0, 1, 1}, nullptr},
      {"kind beyond the sprites", {0, 0, 2, 1}, {{"sprites", nlohmann::json::array()}, {"cells", {0, 1}}}},
      {"negative kind", {0, 0, 2, 1}, {{"sprites", {nullptr}}, {"cells", {-1, 1}}}},
      {"not cells", {0, 0, 2, 1}, {{"sprites", {nullptr}}, {"cells", "11"}}},
  };
  for (const Case& c : cases) {
    mConsole->Clear();
    nlohmann::json comp = {{"component", "Tilemap"}, {"cellBounds", c.bounds}};
    if (!c.tiles.is_null()) comp["tiles"] = c.tiles;
    SceneObject* bad = InstantiateTemplate({{"name", "bad"}, {"components", {comp}}});
    ASSERT_NE(bad, nullptr) << c.what;
    const Tilemap* m = bad->GetComponent<Tilemap>();
    if (c.tiles.is_null())
      EXPECT_EQ(m->cellBounds(), (BoundsInt{})) << c.what;
    else
      EXPECT_FALSE(m->HasTile(1, 0)) << c.what;
    EXPECT_NE(mConsole->Dump().find("bad value for Tilemap."), std::string::npos) << c.what << mConsole->Dump();
  }
  // Fewer cells than the bounds: the rest are empty.
  map->setCells({{ObjectRef<Sprite>(waterSprite.get())}, {1}});
  EXPECT_EQ(map->GetTile(1, -1)->sprite.get(), waterSprite.get());
  EXPECT_FALSE(map->HasTile(3, 0));
}

}  // namespace
}  // namespace skiff
