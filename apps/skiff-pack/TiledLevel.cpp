/*
 * Turns a parsed map into a JSON object tree and the sprite records it draws with. BuildTiledLevel
 * first makes one sprite per distinct tile through TileSprite, then writes a child per tile layer
 * that refers to those sprites by gid, then the object rectangles and the camera. Tiled measures
 * pixels down from the top left, while the tree measures tiles up from the bottom left, so rows
 * and y values are flipped along the way.
 */
#include "apps/skiff-pack/TiledLevel.h"

#include <map>
#include <set>

namespace skiff::pack {
namespace {
using nlohmann::json;

json SpriteRef(const std::string& asset) { return {{"asset", asset}, {"type", "Sprite"}}; }

// The sprite of one tile: a cell of a sheet, or a collection's whole image.
bool TileSprite(const TiledTileset& t, int id, const TiledImageSize& imageSize, TiledLevel& out, std::string* ref,
                std::string* why) {
  const std::string name = TiledSpriteName(t, id);
  if (t.image.empty()) {
    std::string image;
    for (const auto& [tileId, path] : t.tileImages)
      if (tileId == id) image = path;
    int w = 0, h = 0;
    if (!imageSize(image, w, h))
      return *why = "tileset " + t.file + ": image " + image + " is no image of the content", false;
    // With the image's full width as pixelsPerUnit the picture is one unit wide whatever its size:
    // a 64 pixel image gets 64. The lower bound of 1 keeps the value from being zero.
    out.sprites.emplace_back(image, json{{"name", name}, {"type", "Sprite"}, {"pixelsPerUnit", std::max(1, w)}});
    *ref = image + "/" + name;
    return true;
  }
  int w = 0, h = 0;
  if (!imageSize(t.image, w, h))
    return *why = "tileset " + t.file + ": image " + t.image + " is no image of the content", false;
  // CheckSheet refused sheets without columns, so the division holds. With margin 1, spacing 2, 16
  // pixel tiles and 10 columns, id 23 is column 3, row 2: x = 1 + 3 * 18 = 55 and top = 1 + 2 * 18
  // = 37. In an image 128 high the rect then starts at 128 - 37 - 16 = 75 from the bottom.
  const int64_t col = id % t.columns, row = id / t.columns;
  const int64_t x = t.margin + col * (t.tileWidth + t.spacing);
  const int64_t top = t.margin + row * (t.tileHeight + t.spacing);
  // Compared with the size imageSize reports, not the one the tileset states; passing it also
  // keeps the flipped y of the rect from going negative.
  if (x + t.tileWidth > w || top + t.tileHeight > h)
    return *why = "tileset " + t.file + ": tile " + std::to_string(id) + " lies outside its image " + t.image + " (" +
                  std::to_string(w) + " x " + std::to_string(h) + ")",
           false;
  // Sprite rects count rows from the bottom, Tiled from the top.
  out.sprites.emplace_back(t.image, json{{"name", name},
                                         {"type", "Sprite"},
                                         {"rect", {x, h - top - t.tileHeight, t.tileWidth, t.tileHeight}},
                                         {"pixelsPerUnit", t.tileWidth}});
  *ref = t.image + "/" + name;
  return true;
}

// Takes tiles, not pixels; callers divide by the tile size first.
json Position(double x, double y) { return {{"component", "Transform"}, {"localPosition", {x, y, 0.0}}}; }

}  // namespace

std::string TiledSpriteName(const TiledTileset& tileset, int localId) {
  // A sheet's name says how it is cut, so that two tilesets cutting one
  // image differently never share a name.
  if (tileset.image.empty()) return "tile";
  // A 16 x 16 sheet with margin 1 and spacing 2 names its tile 23 "tile_16x16_1_2_23".
  return "tile_" + std::to_string(tileset.tileWidth) + "x" + std::to_string(tileset.tileHeight) + "_" +
         std::to_string(tileset.margin) + "_" + std::to_string(tileset.spacing) + "_" + std::to_string(localId);
}

// Relies on what ParseTiledMap ensures: each layer holds width * height gids, already masked, and
// the tilesets are sorted. After a failure `out` may be partly filled.
bool BuildTiledLevel(const TiledMap& map, const std::string& name, const TiledImageSize& imageSize, TiledLevel& out,
                     std::string* why) {
  out = TiledLevel{};
  const int W = map.width, H = map.height;
  const double tw = map.tileWidth, th = map.tileHeight;

  // Every tile used, in gid order, becomes one sprite.
  std::set<uint32_t> used;
  for (const TiledTileLayer& l : map.tileLayers)
    for (uint32_t gid : l.gids)
      if (gid) used.insert(gid);
  if (used.size() > TILED_MAX_DISTINCT_TILES)
    return *why = "uses more than " + std::to_string(TILED_MAX_DISTINCT_TILES) + " different tiles", false;
  std::map<uint32_t, std::string> spriteOf;
  std::set<std::string> made;
  for (uint32_t gid : used) {
    int id = 0;
    const TiledTileset* t = TiledTilesetOf(map, gid, &id);
    if (!t) return *why = "tile id " + std::to_string(gid) + " belongs to no tileset", false;
    std::string ref;
    // TileSprite appends one record on success, so cutting back to this size drops a duplicate,
    // while both gids keep the same reference in spriteOf.
    const size_t before = out.sprites.size();
    if (!TileSprite(*t, id, imageSize, out, &ref, why)) return false;
    // Two tilesets may share an image and a cut: one sprite each.
    if (!made.insert(ref).second) out.sprites.resize(before);
    spriteOf[gid] = ref;
  }

  json children = json::array();
  json controller = {{"component", "SceneController"}, {"size", {W, H}}};
  int drawn = 0;
  // Layers other than the block layer are counted up front so that default orders end just below
  // 0: three of them get -3, -2 and -1. A layer with its own order still uses up its place.
  for (const TiledTileLayer& l : map.tileLayers) drawn += l.name != TILED_BLOCK_LAYER;
  int drawIndex = 0;
  bool haveBlock = false;
  for (const TiledTileLayer& l : map.tileLayers) {
    const bool block = l.name == TILED_BLOCK_LAYER;
    // The controller can point at one block layer only.
    if (block && haveBlock) return *why = "has two tile layers named \"block\"", false;
    // Kinds in order of first use, cells x first from the bottom row.
    std::map<uint32_t, int> kindOf;
    json sprites = json::array();
    std::vector<int32_t> cells(static_cast<size_t>(W) * static_cast<size_t>(H), 0);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        // Row 0 of the gids is the top one. In a map 10 wide and 5 high, y = 0 reads gids 40 to 49
        // and fills cells 0 to 9.
        const uint32_t gid = l.gids[static_cast<size_t>(H - 1 - y) * static_cast<size_t>(W) + static_cast<size_t>(x)];
        if (!gid) continue;
        // Kinds start at 1 because 0 marks an empty cell; kind k is drawn with sprites[k - 1].
        // They are numbered anew for each layer.
        auto [it, fresh] = kindOf.emplace(gid, static_cast<int>(kindOf.size()) + 1);
        if (fresh) sprites.push_back(SpriteRef(spriteOf[gid]));
        cells[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(W)] = it->second;
      }
    json components = json::array();
    // Pixels become tiles and y changes sign: an offset of 8 down with 16 pixel tiles is -0.5.
    if (l.offsetX != 0 || l.offsetY != 0) components.push_back(Position(l.offsetX / tw, -l.offsetY / th));
    components.push_back({{"component", "Tilemap"},
                          {"cellBounds", {0, 0, W, H}},
                          {"tiles", {{"sprites", std::move(sprites)}, {"cells", std::move(cells)}}}});
    if (!block) {
      // Under the characters (order 0) unless the layer says otherwise;
      // later layers over earlier ones.
      const int order = l.sortingOrder ? *l.sortingOrder : drawIndex - drawn;
      components.push_back({{"component", "TilemapRenderer"}, {"sortingOrder", order}});
      ++drawIndex;
    }
    json node = {{"name", l.name}, {"components", std::move(components)}};
    if (!l.visible) node["active"] = false;
    if (block) {
      haveBlock = true;
      // The path is the child's index, so it must be taken before the node is appended below.
      controller["block"] = {{"path", "#" + std::to_string(children.size())}, {"component", "Tilemap"}};
    }
    children.push_back(std::move(node));
  }

  if (!haveBlock) out.warnings.push_back("has no tile layer named \"block\": every cell is open");

  for (const TiledObjectLayer& layer : map.objectLayers)
    for (const TiledRect& r : layer.rects) {
      // Positions are centres. In a map 10 high with 16 pixel tiles, a 32 x 16 rectangle at (32,
      // 16) is 2 x 1 tiles centred at x = 2 + 1 = 3, y = 10 - 1 - 0.5 = 8.5.
      const double w = r.width / tw, h = r.height / th;
      json node = {{"name", r.name.empty() ? "object" + std::to_string(r.id) : r.name},
                   {"components",
                    {Position(r.x / tw + w / 2, H - r.y / th - h / 2),
                     {{"component", "BoxCollider2D"}, {"isTrigger", true}, {"size", {w, h}}}}}};
      if (!layer.visible) node["active"] = false;
      children.push_back(std::move(node));
    }

  children.push_back(
      {{"name", "VirtualCamera"},
       {"tag", TILED_CAMERA_TAG},
       {"components",
        {Position(W / 2.0, H / 2.0), {{"component", "VirtualCamera2D"}}, {{"component", "Confiner2D"}}}}});

  // The controller is moved in here, after the layer loop had its chance to add the block path.
  // Offsetting the collider by half its size puts its lower left corner on the root's origin.
  out.root = {
      {"name", name},
      {"components",
       {std::move(controller), {{"component", "BoxCollider2D"}, {"size", {W, H}}, {"offset", {W / 2.0, H / 2.0}}}}},
      {"children", std::move(children)}};
  return true;
}

}  // namespace skiff::pack
