// Tiled maps and tilesets: any bytes read as a map, a JSON tileset and an
// XML tileset either fail with a reason or make a level that is a template.
#include <cstdint>
#include <string>
#include <string_view>

#include "apps/skiff-pack/TiledLevel.h"
#include "apps/skiff-pack/TiledMap.h"
#include "engine/core/Template.h"

namespace {
constexpr const char* TILESET =
    R"({"columns": 4, "image": "tiles.png", "imageheight": 32, "imagewidth": 64, "tilecount": 8,
        "tileheight": 16, "tilewidth": 16})";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace skiff::pack;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // External tilesets: a fixed one, or the input itself under "self.tsx".
  auto read = [&](const std::string& path, std::string*) -> std::optional<std::string> {
    if (path.ends_with("self.tsx")) return std::string(text);
    return std::string(TILESET);
  };
  std::string why;
  TiledMap map;
  if (ParseTiledMap(text, "levels/map.tmj", read, map, &why)) {
    TiledLevel level;
    auto size = [](const std::string&, int& w, int& h) { return w = 64, h = 32, true; };
    if (BuildTiledLevel(map, "map", size, level, &why) && !skiff::CheckTemplate(level.root, &why)) __builtin_trap();
  }
  TiledTileset tileset;
  ParseTiledTileset(text, "levels/t.tsj", tileset, &why);
  ParseTiledTileset(text, "levels/t.tsx", tileset, &why);
  return 0;
}
