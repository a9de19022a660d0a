#pragma once
// Maps saved by the Tiled editor (JSON, .tmj) with their tilesets (.tsj
// JSON or .tsx XML), read into plain values. Only what a level needs is
// kept; what cannot be turned into one faithfully is refused with a reason
// (docs/tiled-levels.md lists them).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skiff::pack {

// Tiled keeps flips and rotations in a gid's top bits.
constexpr uint32_t TILED_GID_MASK = 0x0FFFFFFF;
// Sizes beyond these are refused before anything is allocated for them.
constexpr int64_t TILED_MAX_CELLS = int64_t{1} << 22;        // one layer, as Tilemap holds
constexpr int64_t TILED_MAX_TOTAL_CELLS = int64_t{1} << 22;  // all layers together
constexpr size_t TILED_MAX_DISTINCT_TILES = 1 << 16;         // tiles a map uses
constexpr int TILED_MAX_LAYERS = 256;
constexpr int TILED_MAX_OBJECTS = 100000;
constexpr int TILED_MAX_TILESETS = 256;
constexpr int TILED_MAX_TILE_COUNT = 1 << 20;
constexpr int TILED_MAX_GROUP_DEPTH = 32;

struct TiledTileset {
  std::string file;  // the tileset's own file (asset path), or the map's for one inside it
  uint32_t firstGid = 1;
  int tileWidth = 0, tileHeight = 0;
  int margin = 0, spacing = 0;
  int columns = 0, tileCount = 0;
  std::string image;  // asset path of the sheet; empty for a collection of images
  int imageWidth = 0, imageHeight = 0;
  std::vector<std::pair<int, std::string>> tileImages;  // a collection's tiles by id: id, image asset path
};

struct TiledTileLayer {
  std::string name;
  bool visible = true;
  double offsetX = 0, offsetY = 0;  // pixels, y down
  std::optional<int> sortingOrder;  // an int property "sortingOrder"
  std::vector<uint32_t> gids;       // width * height, rows top down, flip bits cleared
};

struct TiledRect {
  int id = 0;
  std::string name;
  double x = 0, y = 0, width = 0, height = 0;  // pixels, y down, from the map's top-left
};

struct TiledObjectLayer {
  std::string name;
  bool visible = true;
  std::vector<TiledRect> rects;  // offsets of the layer and its groups applied
};

struct TiledMap {
  int width = 0, height = 0;               // in tiles
  int tileWidth = 0, tileHeight = 0;       // pixels
  std::vector<TiledTileset> tilesets;      // by first gid
  std::vector<TiledTileLayer> tileLayers;  // bottom to top
  std::vector<TiledObjectLayer> objectLayers;
  std::vector<std::string> warnings;  // what was left out
};

// Reads another file of the map: `path` is an asset path already checked
// to stay inside the content. nullopt with `why` when it cannot be read.
using TiledFileReader = std::function<std::optional<std::string>(const std::string& path, std::string* why)>;

// `mapPath` is the map's asset path (relative paths inside it start from
// its folder). False with `why` (the reason, without the map's name).
bool ParseTiledMap(std::string_view text, const std::string& mapPath, const TiledFileReader& read, TiledMap& out,
                   std::string* why);

// A tileset file: XML (.tsx) or JSON (anything else). Its image paths are
// read from the folder of `path`.
bool ParseTiledTileset(std::string_view text, const std::string& path, TiledTileset& out, std::string* why);

// `relative` joined to the folder of `from` (asset paths, '/' separated),
// normalised; nullopt when it leaves the content (absolute, or ".." above
// the top) or is empty.
std::optional<std::string> TiledJoin(const std::string& from, const std::string& relative);

// The tileset a gid (flip bits cleared) belongs to and its local id; null
// when none has it.
const TiledTileset* TiledTilesetOf(const TiledMap& map, uint32_t gid, int* localId);

}  // namespace skiff::pack
