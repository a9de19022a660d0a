// The Tiled map reader and the level it makes, on fixture maps saved by
// Tiled 1.8 itself (tests/fixtures/tiled, renewed by tools/tiled-fixtures).
#include <zlib.h>

#include <filesystem>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "apps/skiff-pack/TiledLevel.h"
#include "apps/skiff-pack/TiledMap.h"
#include "engine/core/Files.h"
#include "engine/core/Template.h"
#include "engine/tilemap/Tilemap.h"
#include "shell/native/AesTool.h"
#include "tests/support/EngineFixture.h"

namespace skiff::pack {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Asset paths "levels/..." are the fixture folder's files.
std::optional<std::string> ReadFixture(const std::string& path, std::string* why) {
  // Serves as the parser's file reader. The prefix is cut off before the lookup in the fixture
  // folder, so "levels/tiles.tsx" reads tiles.tsx there; any other path counts as unreadable. why
  // is written only on failure.
  const std::string prefix = "levels/";
  auto bytes = path.starts_with(prefix) ? files::ReadAll(fs::path(SKIFF_TILED_FIXTURE) / path.substr(prefix.size()))
                                        : std::nullopt;
  if (!bytes) *why = "cannot be read";
  return bytes;
}

// Knows a single image, 64 x 32, which is 4 x 2 tiles of 16 pixels. For any other path it returns
// false and leaves w and h alone, which the level builder reports as no image of the content.
bool FixtureImageSize(const std::string& path, int& w, int& h) {
  if (path != "levels/tiles.png") return false;
  w = 64, h = 32;
  return true;
}

// A missing or malformed fixture throws here, so the test fails at once.
json FixtureJson(const std::string& name) {
  return json::parse(files::ReadAll(fs::path(SKIFF_TILED_FIXTURE) / name).value());
}

bool Parse(const json& j, TiledMap& map, std::string* why) {
  return ParseTiledMap(j.dump(), "levels/town.tmj", ReadFixture, map, why);
}

std::string Base64(const std::string& bytes) {
  return shell::AesTool::Base64Encode({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

// compressBound gives the largest size the result can need. compress then sets size to the bytes
// really written, and the resize cuts off the rest.
std::string Zlib(const std::string& bytes) {
  uLongf size = compressBound(bytes.size());
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
  out.resize(size);
  return out;
}

// The ground layer, 6 x 4 ids, row by row from the top: the first row is 1, 1, 1, 1, 1, 2 and the
// last 4, 4, 4, 4, 4, 8. An id is the tile's number in its tileset plus the tileset's first id, so
// 1 is tile 0.
const std::vector<uint32_t> GROUND = {1, 1, 1, 1, 1, 2, 1, 3, 3, 1, 1, 2, 1, 3, 3, 1, 1, 2, 4, 4, 4, 4, 4, 8};

TEST(TiledMapTest, ReadsArrayBase64ZlibGzipAndBothTilesetFormats) {
  // Tiled saves one layer format per map: the town in array data, zlib and
  // gzip reads alike; plain holds base64 without compression.
  TiledMap plain;
  std::string why;
  ASSERT_TRUE(Parse(FixtureJson("plain.tmj"), plain, &why)) << why;
  EXPECT_EQ(plain.tileLayers[0].gids, GROUND);
  EXPECT_EQ(plain.tilesets[0].file, "levels/town.tmj");
  for (const char* file : {"town.tmj", "town_zlib.tmj", "town_gzip.tmj"}) {
    SCOPED_TRACE(file);
    TiledMap town;
    ASSERT_TRUE(Parse(FixtureJson(file), town, &why)) << why;
    EXPECT_EQ(town.width, 6);
    EXPECT_EQ(town.height, 4);
    EXPECT_EQ(town.tileWidth, 16);
    ASSERT_EQ(town.tilesets.size(), 2u);
    // The .tsx (pugixml), the .tsj and the map's own tileset read alike.
    for (const TiledTileset* t : {&town.tilesets[0], &town.tilesets[1], &plain.tilesets[0]}) {
      // The image's path is resolved against the file that names it, so the three forms end at the
      // same asset path.
      EXPECT_EQ(t->image, "levels/tiles.png");
      EXPECT_EQ(t->tileWidth, 16);
      EXPECT_EQ(t->columns, 4);
      EXPECT_EQ(t->tileCount, 8);
      EXPECT_EQ(t->imageHeight, 32);
    }
    EXPECT_EQ(town.tilesets[0].file, "levels/tiles.tsx");
    // The first tileset has 8 tiles and takes the ids 1 to 8, so the second starts at 9.
    EXPECT_EQ(town.tilesets[1].firstGid, 9u);

    ASSERT_EQ(town.tileLayers.size(), 3u);
    EXPECT_EQ(town.tileLayers[0].gids, GROUND);
    EXPECT_EQ(town.tileLayers[1].gids[5], 9u);
    EXPECT_EQ(town.tileLayers[1].gids[7], 11u);
    EXPECT_EQ(town.tileLayers[2].gids[0], 5u);  // flipped: bits cleared
    EXPECT_EQ(town.tileLayers[2].gids[23], 14u);
    ASSERT_EQ(town.objectLayers.size(), 1u);
    ASSERT_EQ(town.objectLayers[0].rects.size(), 2u);
    EXPECT_EQ(town.objectLayers[0].rects[0].name, "door_12");
    EXPECT_EQ(town.objectLayers[0].rects[1].height, 32);
    int local = -1;
    // 14 - 9 = 5 is the tile's number inside the second tileset. Its ids end at 9 + 8 - 1 = 16, so
    // 17 below belongs to none.
    ASSERT_EQ(TiledTilesetOf(town, 14, &local), &town.tilesets[1]);
    EXPECT_EQ(local, 5);
    EXPECT_EQ(TiledTilesetOf(town, 17, &local), nullptr);
  }
  // Tiled writes zstd too; the reader names it instead of failing to inflate.
  TiledMap zstd;
  EXPECT_FALSE(Parse(FixtureJson("town_zstd.tmj"), zstd, &why));
  EXPECT_NE(why.find("layer ground is compressed with zstd"), std::string::npos) << why;
}

// The tiles of such a tileset have an image each and may leave gaps in their numbers, so an id is
// looked up among the listed tiles and not by a range.
TEST(TiledMapTest, ACollectionOfImagesGivesEachTileItsWholeImage) {
  json map = FixtureJson("plain.tmj");
  // There are two tiles, numbered 4 and 1. With a first id of 1 they appear in the layer as 5 and
  // 2.
  map["tilesets"][0] = {{"columns", 0},
                        {"firstgid", 1},
                        {"name", "props"},
                        {"tilecount", 2},
                        {"tileheight", 32},
                        {"tilewidth", 16},
                        {"tiles",
                         {{{"id", 4}, {"image", "props/tree.png"}, {"imageheight", 32}, {"imagewidth", 16}},
                          {{"id", 1}, {"image", "../rock.png"}, {"imageheight", 16}, {"imagewidth", 16}}}}};
  // Replaces the whole layer, as the one in plain.tmj holds base64 text. The array must have 6 * 4
  // = 24 entries, and 0 leaves a cell empty.
  map["layers"][0] = {{"data", std::vector<int>(24, 0)},
                      {"height", 4},
                      {"id", 1},
                      {"name", "props"},
                      {"type", "tilelayer"},
                      {"width", 6},
                      {"x", 0},
                      {"y", 0}};
  map["layers"][0]["data"][0] = 5;
  map["layers"][0]["data"][1] = 2;
  TiledMap m;
  std::string why;
  ASSERT_TRUE(Parse(map, m, &why)) << why;
  int local = -1;
  EXPECT_EQ(TiledTilesetOf(m, 5, &local), &m.tilesets[0]);
  EXPECT_EQ(local, 4);
  EXPECT_EQ(TiledTilesetOf(m, 3, &local), nullptr);  // no tile 2 in the collection
  TiledLevel level;
  // The images are resolved from levels/, so "../rock.png" arrives here as "rock.png".
  auto size = [](const std::string& image, int& w, int& h) {
    if (image != "levels/props/tree.png" && image != "rock.png") return false;
    w = 16, h = image == "rock.png" ? 16 : 32;
    return true;
  };
  ASSERT_TRUE(BuildTiledLevel(m, "props", size, level, &why)) << why;
  ASSERT_EQ(level.sprites.size(), 2u);
  // Sprites are listed by tile id, not in the order the layer uses them: the rock has id 2 and
  // comes before the tree with id 5, although the tree stands in the first cell.
  EXPECT_EQ(level.sprites[0].first, "rock.png");
  EXPECT_EQ(level.sprites[1].first, "levels/props/tree.png");
  // There is no rect, so the sprite covers its whole image. At 16 pixels per unit the tree, 32
  // pixels high, is two cells tall.
  EXPECT_EQ(level.sprites[1].second, (json{{"name", "tile"}, {"type", "Sprite"}, {"pixelsPerUnit", 16}}));
  EXPECT_EQ(level.root["children"][0]["components"][0]["tiles"]["sprites"][0]["asset"], "levels/props/tree.png/tile");

  // Id 3 would be tile 2, which the collection does not list. Placed in a layer, it makes the
  // parser refuse the whole map.
  map["layers"][0]["data"][2] = 3;
  EXPECT_FALSE(Parse(map, m, &why));
  EXPECT_EQ(why, "layer props: tile id 3 at column 2, row 0 belongs to no tileset");
}

// The level's template is built into real objects, which needs the engine running; the plain TEST
// cases in this file do without it.
class TiledLevelTest : public test::EngineTest {};

TEST_F(TiledLevelTest, AMapBecomesALevelTemplate) {
  TiledMap town;
  std::string why;
  ASSERT_TRUE(Parse(FixtureJson("town.tmj"), town, &why)) << why;
  TiledLevel level;
  ASSERT_TRUE(BuildTiledLevel(town, "town", FixtureImageSize, level, &why)) << why;
  const json& root = level.root;
  ASSERT_TRUE(CheckTemplate(root, &why)) << why;
  EXPECT_EQ(root["name"], "town");
  // "#1" points at the block layer by its place among the children, after ground at 0, so the
  // reference depends on the order of the children.
  EXPECT_EQ(root["components"][0], (json{{"component", "SceneController"},
                                         {"size", {6, 4}},
                                         {"block", {{"path", "#1"}, {"component", "Tilemap"}}}}));
  // The map's corner is at the origin, so a box of 6 x 4 has its centre at half its size, (3, 2).
  EXPECT_EQ(root["components"][1], (json{{"component", "BoxCollider2D"}, {"size", {6, 4}}, {"offset", {3.0, 2.0}}}));
  // One sprite per tile used; tilesets cutting one image alike share them.
  // Rects count rows from the bottom of the 64 x 32 image.
  ASSERT_EQ(level.sprites.size(), 7u);
  for (const auto& [texture, sprite] : level.sprites) EXPECT_EQ(texture, "levels/tiles.png");
  EXPECT_EQ(level.sprites[0].second["name"], "tile_16x16_0_0_0");
  EXPECT_EQ(level.sprites[0].second["rect"], (json{0, 16, 16, 16}));
  EXPECT_EQ(level.sprites[6].second["name"], "tile_16x16_0_0_5");
  // Tile 5 lies in column 1 of the second row: x = 1 * 16 and y = 32 - 2 * 16 = 0.
  EXPECT_EQ(level.sprites[6].second["rect"], (json{16, 0, 16, 16}));
  EXPECT_EQ(level.sprites[6].second["pixelsPerUnit"], 16);

  // Built, the unknown controller and camera types are skipped with a
  // warning; the rest is there. Sprites stay empty without bundles.
  SceneObject* o = InstantiateTemplate(root);
  ASSERT_NE(o, nullptr);
  const Transform* t = o->transform();
  // Three tile layers, two rectangles and the camera.
  ASSERT_EQ(t->children().size(), 6u);
  const std::vector<std::string> names = {"ground", "block", "decor", "door_12", "shop_", "VirtualCamera"};
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(t->GetChild(static_cast<int>(i))->gameObject()->name(), names[i]);
  const SceneObject* ground = t->GetChild(0)->gameObject();
  const Tilemap* map = ground->GetComponent<Tilemap>();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->cellBounds(), (BoundsInt{0, 0, 6, 4}));
  // Tiled's row r is cell y = height - 1 - r.
  EXPECT_EQ(root["children"][0]["components"][0]["tiles"]["sprites"][0]["asset"], "levels/tiles.png/tile_16x16_0_0_3");
  // Kinds are numbered from 1 as they are first met, going from the bottom row up: id 4 is met
  // first, then 8, then 1 in the next row.
  EXPECT_EQ(map->KindAt(0, 0), 1);  // gid 4, bottom row
  EXPECT_EQ(map->KindAt(5, 0), 2);  // gid 8
  EXPECT_EQ(map->KindAt(0, 3), 3);  // gid 1, top row
  // Both cells hold id 3 in the map, so they share one kind.
  EXPECT_EQ(map->KindAt(1, 2), map->KindAt(2, 1));
  // The ground is drawn at -2 and decor at -1, so decor covers the ground and both stay below
  // anything at 0.
  EXPECT_EQ(root["children"][0]["components"][1], (json{{"component", "TilemapRenderer"}, {"sortingOrder", -2}}));
  EXPECT_EQ(root["children"][2]["components"][1]["sortingOrder"], -1);
  // The block layer holds data only.
  const SceneObject* block = t->GetChild(1)->gameObject();
  EXPECT_EQ(block->components().size(), 2u);  // transform and map
  // y is the outer loop, so the cells are collected row by row from the bottom, the order of the
  // list compared below. For example, entry 7 of the layer is column 1, row 1, which becomes cell
  // (1, 4 - 1 - 1) = (1, 2).
  std::vector<std::pair<int, int>> blocked;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x)
      if (block->GetComponent<Tilemap>()->HasTile(x, y)) blocked.emplace_back(x, y);
  EXPECT_EQ(blocked, (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {5, 1}, {1, 2}, {2, 2}, {5, 2}, {5, 3}}));

  // Rectangles: trigger boxes at their centres, in tiles.
  struct Door {
    // The second box shows the conversion: 32 pixels of height become 2 tiles, and a centre of
    // (4.5, 1) with size (1, 2) covers x from 4 to 5 and y from 0 to 2.
    int child;
    Vector3 at;
    Vector2 size;
  } doors[] = {{3, {2, 3.5f, 0}, {2, 1}}, {4, {4.5f, 1, 0}, {1, 2}}};
  for (const Door& d : doors) {
    const SceneObject* door = t->GetChild(d.child)->gameObject();
    EXPECT_EQ(door->transform()->localPosition(), d.at) << door->name();
    const json& box = root["children"][d.child]["components"][1];
    EXPECT_EQ(box["component"], "BoxCollider2D");
    EXPECT_EQ(box["isTrigger"], true);
    EXPECT_EQ(box["size"], (json{d.size.x, d.size.y}));
  }
  const json& camera = root["children"][5];
  EXPECT_EQ(camera["tag"], "VirtualCamera");
  EXPECT_EQ(camera["components"][1]["component"], "VirtualCamera2D");
  EXPECT_EQ(camera["components"][2]["component"], "Confiner2D");
  // Either outcome passes: the controller's type is unknown and a warning was logged, or the test
  // program has it registered.
  EXPECT_TRUE(mConsole->Dump().find("unknown component type SceneController") != std::string::npos ||
              TypeRegistry::Instance().Find("SceneController"));
}

TEST(TiledMapTest, RefusesWhatALevelCannotHoldWithTheReason) {
  const json plain = FixtureJson("plain.tmj");
  const json town = FixtureJson("town.tmj");
  // Takes the map by value, so each case changes its own copy and plain and town stay as they were
  // read.
  auto with = [](json j, const std::function<void(json&)>& change) {
    change(j);
    return j;
  };
  // The json& return type is needed here and in the next lambda: without it they would return
  // copies, and the edits would be lost.
  auto ground = [](json& j) -> json& { return j["layers"][0]; };
  // Layers 0 to 2 hold tiles, so index 3 is the object layer; its first object is door_12.
  auto doors = [](json& j) -> json& { return j["layers"][3]["objects"][0]; };
  // The map needs 24 tiles of 4 bytes, 96 bytes in all. This is 4096 bytes more, and since zeros
  // compress well the surplus shows only while inflating.
  std::string bomb(24 * 4 + 4096, '\0');
  // Messages give a tile's place by column and row: entry 7 of a map 6 wide is column 1, row 1.
  // The id is named without its flip bits, so 0x80000000 | 17 is reported as 17.
  struct Case {
    json map;
    std::string reason;
  } cases[] = {
      {with(plain, [](json& j) { j["orientation"] = "isometric"; }),
       "has the orientation \"isometric\": only orthogonal maps make levels"},
      {with(plain, [](json& j) { j["orientation"] = "hexagonal"; }), "has the orientation \"hexagonal\""},
      {with(plain, [](json& j) { j["infinite"] = true; }), "is an infinite map"},
      {with(plain, [&](json& j) { ground(j)["compression"] = "zstd"; }), "layer ground is compressed with zstd"},
      {with(plain, [&](json& j) { ground(j)["encoding"] = "rle"; }), "layer ground has data in the unknown encoding"},
      {with(plain, [&](json& j) { ground(j)["data"] = "%%%%"; }), "layer ground \"data\" is not base64"},
      {with(plain, [&](json& j) { ground(j)["compression"] = "zlib"; }), "layer ground \"data\" does not inflate"},
      {with(plain,
            [&](json& j) {
              // The layer in plain.tmj is base64 already, so setting the compression is enough to
              // send the new data through inflating.
              ground(j)["compression"] = "zlib";
              ground(j)["data"] = Base64(Zlib(bomb));
            }),
       "layer ground holds more tiles than the map's 24"},
      {with(plain, [&](json& j) { ground(j)["data"] = Base64(std::string(20, '\0')); }),
       "layer ground holds 5 tiles, the map has 24"},
      {with(town, [&](json& j) { ground(j)["data"][0] = 99; }),
       "layer ground: tile id 99 at column 0, row 0 belongs to no tileset"},
      {with(town, [&](json& j) { ground(j)["data"][7] = 0x80000000u | 17; }),
       "layer ground: tile id 17 at column 1, row 1 belongs to no tileset"},
      {with(town,
            [&](json& j) {
              ground(j)["data"] = json::array({1, 2});
            }),
       "layer ground holds 2 tiles, the map has 24"},
      {with(town, [&](json& j) { ground(j)["data"][0] = -1; }), "layer ground holds a tile id that is not one"},
      {with(town, [&](json& j) { ground(j)["chunks"] = json::array(); }), "layer ground is stored in chunks"},
      {with(town, [&](json& j) { ground(j)["width"] = 5; }), "layer ground is 5 x 4 tiles, the map 6 x 4"},
      {with(town, [&](json& j) { doors(j)["rotation"] = 45; }), "layer doors: object door_12 is rotated"},
      {with(town, [&](json& j) { doors(j)["ellipse"] = true; }),
       "layer doors: object door_12 is not a rectangle (ellipse)"},
      {with(town, [&](json& j) { doors(j)["point"] = true; }), "object door_12 is not a rectangle (point)"},
      {with(town, [&](json& j) { doors(j)["polygon"] = json::array(); }),
       "object door_12 is not a rectangle (polygon)"},
      {with(town, [&](json& j) { doors(j)["gid"] = 3; }), "object door_12 is not a rectangle (gid)"},
      {with(town, [&](json& j) { doors(j)["text"] = json::object(); }), "object door_12 is not a rectangle (text)"},
      {with(town, [&](json& j) { doors(j)["width"] = 0; }), "object door_12 is a rectangle without area"},
      {with(town, [](json& j) { j["tilesets"][0]["source"] = "../../etc/tiles.tsx"; }),
       "tileset ../../etc/tiles.tsx lies outside the content"},
      {with(town, [](json& j) { j["tilesets"][0]["source"] = "/etc/tiles.tsx"; }),
       "tileset /etc/tiles.tsx lies outside the content"},
      {with(town, [](json& j) { j["tilesets"][1]["source"] = "none.tsj"; }), "tileset levels/none.tsj cannot be read"},
      {with(plain, [](json& j) { j["tilesets"][0]["image"] = "../../../tiles.png"; }),
       "tileset levels/town.tmj: image ../../../tiles.png lies outside the content"},
      {with(plain, [](json& j) { j["tilesets"][0]["tilewidth"] = 0; }), "\"tilewidth\" must be a whole number"},
      {with(plain, [](json& j) { j["width"] = 4096, j["height"] = 4096; }), "more than a tile map holds"},
      {with(plain, [](json& j) { j["layers"] = 3; }), "\"layers\" must be an array"},
      {json::parse("[]"), "is not a Tiled map"},
  };
  for (const Case& c : cases) {
    TiledMap map;
    std::string why;
    EXPECT_FALSE(Parse(c.map, map, &why)) << c.reason;
    EXPECT_NE(why.find(c.reason), std::string::npos) << "got: " << why << "\nwanted: " << c.reason;
  }
  TiledMap map;
  std::string why;
  // Called directly, since Parse takes JSON that is already valid and could not pass on a broken
  // text.
  EXPECT_FALSE(ParseTiledMap("{\"width\": ", "levels/x.tmj", ReadFixture, map, &why));
  EXPECT_EQ(why, "does not parse as JSON");

  // Readable, but no level: a tile past the image, two block layers.
  struct Build {
    // These maps pass the parser, which is not given any image sizes, and are refused only when
    // the level is built.
    json map;
    std::string reason;
  } builds[] = {
      {with(plain,
            [&](json& j) {
              // Twelve tiles in four columns make three rows of 16 pixels, but the image is 32
              // high. Id 12 is tile 11, in the third row.
              j["tilesets"][0]["tilecount"] = 12;
              ground(j)["encoding"] = "", ground(j)["data"] = json(std::vector<int>(24, 12));
            }),
       "tileset levels/town.tmj: tile 11 lies outside its image levels/tiles.png (64 x 32)"},
      {with(town, [](json& j) { j["layers"][0]["name"] = "block"; }), "has two tile layers named \"block\""},
      {with(plain, [](json& j) { j["tilesets"][0]["image"] = "tiles.bmp"; }),
       "image levels/tiles.bmp is no image of the content"},
  };
  for (const Build& b : builds) {
    TiledMap m;
    // Parsing must succeed, or the refusal below would not be the builder's.
    ASSERT_TRUE(Parse(b.map, m, &why)) << why;
    TiledLevel level;
    EXPECT_FALSE(BuildTiledLevel(m, "town", FixtureImageSize, level, &why));
    EXPECT_NE(why.find(b.reason), std::string::npos) << "got: " << why << "\nwanted: " << b.reason;
  }
}

TEST(TiledMapTest, PathsStayInsideTheContent) {
  // The file name is dropped before joining, so "../" leads from levels/a to levels.
  EXPECT_EQ(TiledJoin("levels/a/town.tmj", "../tiles/t.tsx"), "levels/tiles/t.tsx");
  EXPECT_EQ(TiledJoin("town.tmj", "./t.png"), "t.png");
  // The map lies in the top folder, so a single "../" already leaves the content, and
  // "a/../../t.png" goes one down and two up. An absolute path, an empty one, a drive letter and a
  // backslash are refused too.
  for (const char* bad : {"../t.png", "/t.png", "", "a/../../t.png", "C:/t.png", "a\\t.png"})
    EXPECT_EQ(TiledJoin("town.tmj", bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace skiff::pack
