#pragma once
// A Tiled map made into a level template (docs/tiled-levels.md): the root
// carries the scene controller and the collider that bounds the camera, a
// child per tile layer holds a Tilemap, a child per object rectangle a
// trigger collider, and one child is the follow camera.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "apps/skiff-pack/TiledMap.h"

namespace skiff::pack {

struct TiledLevel {
  nlohmann::json root;  // the template
  // The sprites the tiles are drawn with, each a sub-asset record (its
  // name relative to the texture) for the texture asset named first.
  std::vector<std::pair<std::string, nlohmann::json>> sprites;
  std::vector<std::string> warnings;
};

// The pixel size of an image asset; false when it is none.
using TiledImageSize = std::function<bool(const std::string& image, int& width, int& height)>;

constexpr const char* TILED_BLOCK_LAYER = "block";
constexpr const char* TILED_CAMERA_TAG = "VirtualCamera";

// `name` names the root object. False with `why` when a tile lies outside
// its tileset's image or an image is not one.
bool BuildTiledLevel(const TiledMap& map, const std::string& name, const TiledImageSize& imageSize, TiledLevel& out,
                     std::string* why);

// The sub-asset name of the sprite of a tileset's tile.
std::string TiledSpriteName(const TiledTileset& tileset, int localId);

}  // namespace skiff::pack
