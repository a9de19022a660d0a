/*
 * Reads a Tiled JSON map, with tilesets embedded in it or kept in JSON or .tsx files, into plain
 * structs, and refuses what does not make a fixed-size orthogonal level. ParseTiledMap checks the
 * map's own members, then loads and sorts the tilesets, and only then lets Reader walk the layers,
 * because each gid is looked up in the sorted tilesets. The map's size is bounded before layer
 * storage is sized from it. Helpers put a short reason in a string, and callers prefix it with the
 * tileset or layer concerned.
 */
#include "apps/skiff-pack/TiledMap.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "shell/native/AesTool.h"

namespace skiff::pack {
namespace {
using nlohmann::json;

// Every reader below returns false with the reason in *why.
bool Fail(std::string* why, std::string reason) {
  *why = std::move(reason);
  // The constant result lets a caller set the reason and leave in one return statement.
  return false;
}

// An integer member in [lo, hi]; `fallback` when absent and not required.
bool Int(const json& j, const char* key, int& out, int lo, int hi, std::string* why, std::optional<int> fallback = {}) {
  if (!j.contains(key)) {
    if (!fallback) return Fail(why, std::string("has no \"") + key + "\"");
    out = *fallback;
    return true;
  }
  const json& v = j[key];
  // The unsigned test comes first because reading a huge unsigned value as int64_t could wrap it
  // to a negative one. A value written as 16.0 is a float to the parser and is refused.
  if (!v.is_number_integer() || (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(hi)) ||
      v.get<int64_t>() < lo || v.get<int64_t>() > hi)
    return Fail(why, std::string("\"") + key + "\" must be a whole number from " + std::to_string(lo) + " to " +
                         std::to_string(hi));
  out = static_cast<int>(v.get<int64_t>());
  return true;
}

bool Number(const json& j, const char* key, double& out, std::string* why) {
  // A missing member counts as 0, which suits offsets, positions and rotation; a missing object
  // width or height is caught later as a rectangle without area.
  if (!j.contains(key)) return out = 0, true;
  if (!j[key].is_number() || !std::isfinite(j[key].get<double>()) || std::fabs(j[key].get<double>()) > 1e9)
    return Fail(why, std::string("\"") + key + "\" must be a number");
  out = j[key].get<double>();
  return true;
}

bool String(const json& j, const char* key, std::string& out, std::string* why) {
  // Missing and empty look the same to callers, which treat both as not given.
  if (!j.contains(key)) return out.clear(), true;
  if (!j[key].is_string()) return Fail(why, std::string("\"") + key + "\" must be a string");
  out = j[key].get<std::string>();
  return true;
}

bool Bool(const json& j, const char* key, bool& out, bool fallback, std::string* why) {
  if (!j.contains(key)) return out = fallback, true;
  if (!j[key].is_boolean()) return Fail(why, std::string("\"") + key + "\" must be true or false");
  out = j[key].get<bool>();
  return true;
}

// Sheet geometry that holds together: every tile inside the image.
bool CheckSheet(TiledTileset& t, std::string* why) {
  // A collection has no grid to check, since each of its tiles is an image of its own.
  if (t.image.empty()) return true;
  // Older files leave the counts out: they follow from the image.
  if (t.columns <= 0 && t.imageWidth > 0)
    t.columns = std::max(0, (t.imageWidth - 2 * t.margin + t.spacing) / std::max(1, t.tileWidth + t.spacing));
  if (t.tileCount <= 0 && t.columns > 0 && t.imageHeight > 0) {
    // n rows take n * tileHeight + (n - 1) * spacing between two margins, so adding one spacing
    // makes the division even: height 180 with margin 1, spacing 2 and 16 pixel tiles gives (180 -
    // 2 + 2) / 18 = 10. The columns above are derived the same way.
    const int64_t rows =
        std::max(0, (t.imageHeight - 2 * t.margin + t.spacing) / std::max(1, t.tileHeight + t.spacing));
    // Checked in 64 bits before narrowing, since the product can exceed an int. A count stated in
    // the file was already bounded when it was read.
    if (rows * t.columns > TILED_MAX_TILE_COUNT) return Fail(why, "tileset " + t.file + " has too many tiles");
    t.tileCount = static_cast<int>(rows * t.columns);
  }
  // Reached with a zero when the file gives neither the counts nor a usable image size. TileSprite
  // divides by columns, so zero must not get past here.
  if (t.columns <= 0 || t.tileCount <= 0) return Fail(why, "tileset " + t.file + " holds no tiles");
  return true;
}

// A collection's tiles sorted by id, for lookups by gid.
bool Finish(TiledTileset& t, std::string* why) {
  if (t.image.empty() && t.tileImages.empty())
    return Fail(why, "tileset " + t.file + " has neither an image nor tiles with images");
  // Sorting puts equal ids side by side, so one pass finds duplicates; the binary search in
  // TiledTilesetOf needs the same order.
  std::sort(t.tileImages.begin(), t.tileImages.end());
  for (size_t i = 1; i < t.tileImages.size(); ++i)
    if (t.tileImages[i].first == t.tileImages[i - 1].first)
      return Fail(why, "tileset " + t.file + " has two tiles " + std::to_string(t.tileImages[i].first));
  return CheckSheet(t, why);
}

// `path` is the file the tileset is stored in, which is the map itself for an embedded one; image
// paths are resolved from its folder. Expects a fresh `t`, since tile images are appended.
bool ReadJsonTileset(const json& j, const std::string& path, TiledTileset& t, std::string* why) {
  if (!j.is_object()) return Fail(why, "tileset " + path + " is not a JSON object");
  std::string reason;
  auto bad = [&](const std::string& r) { return Fail(why, "tileset " + path + ": " + r); };
  // Columns and tilecount fall back to 0, which CheckSheet takes as a sign to derive them from the
  // image size.
  if (!Int(j, "tilewidth", t.tileWidth, 1, 4096, &reason) || !Int(j, "tileheight", t.tileHeight, 1, 4096, &reason) ||
      !Int(j, "margin", t.margin, 0, 4096, &reason, 0) || !Int(j, "spacing", t.spacing, 0, 4096, &reason, 0) ||
      !Int(j, "columns", t.columns, 0, 1 << 16, &reason, 0) ||
      !Int(j, "tilecount", t.tileCount, 0, TILED_MAX_TILE_COUNT, &reason, 0))
    return bad(reason);
  std::string image;
  if (!String(j, "image", image, &reason)) return bad(reason);
  if (!image.empty()) {
    auto joined = TiledJoin(path, image);
    if (!joined) return bad("image " + image + " lies outside the content");
    t.image = *joined;
    if (!Int(j, "imagewidth", t.imageWidth, 0, 1 << 16, &reason, 0) ||
        !Int(j, "imageheight", t.imageHeight, 0, 1 << 16, &reason, 0))
      return bad(reason);
  }
  if (j.contains("tiles")) {
    if (!j["tiles"].is_array()) return bad("\"tiles\" must be an array");
    if (j["tiles"].size() > static_cast<size_t>(TILED_MAX_TILE_COUNT)) return bad("too many tiles");
    for (const json& tile : j["tiles"]) {
      if (!tile.is_object()) return bad("\"tiles\" must hold objects");
      int id = 0;
      std::string img;
      if (!Int(tile, "id", id, 0, TILED_MAX_TILE_COUNT - 1, &reason) || !String(tile, "image", img, &reason))
        return bad(reason);
      // Entries without an image carry other data about a tile, such as properties, which a level
      // does not use.
      if (img.empty()) continue;
      // A tileset is either a sheet or a collection, and an empty t.image is how later code tells
      // them apart, so a mix is refused.
      if (!t.image.empty()) return bad("a tile of a sheet has its own image");
      auto joined = TiledJoin(path, img);
      if (!joined) return bad("image " + img + " lies outside the content");
      t.tileImages.emplace_back(id, *joined);
    }
  }
  return Finish(t, why);
}

// The counterpart of Int for an XML attribute, with the same range, fallback and wording of the
// reason.
bool XmlInt(const pugi::xml_node& n, const char* key, int& out, int lo, int hi, std::string* why,
            std::optional<int> fallback = {}) {
  const pugi::xml_attribute a = n.attribute(key);
  if (!a) {
    if (!fallback) return Fail(why, std::string("has no \"") + key + "\"");
    out = *fallback;
    return true;
  }
  const std::string s = a.value();
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an old value would look
  // like a failure.
  errno = 0;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  // *end catches trailing text: "16px" stops at the p. An empty value would otherwise pass as 0,
  // because end then points at the terminator.
  if (s.empty() || *end != '\0' || errno != 0 || v < lo || v > hi)
    return Fail(why, std::string("\"") + key + "\" must be a whole number from " + std::to_string(lo) + " to " +
                         std::to_string(hi));
  out = static_cast<int>(v);
  return true;
}

// Follows the same steps and limits as ReadJsonTileset and ends in the same Finish, so both
// formats yield equal structs.
bool ReadXmlTileset(std::string_view text, const std::string& path, TiledTileset& t, std::string* why) {
  pugi::xml_document doc;
  // The length is passed along because a string_view need not end in a null character.
  if (!doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8))
    return Fail(why, "tileset " + path + " does not parse as XML");
  const pugi::xml_node ts = doc.child("tileset");
  if (!ts) return Fail(why, "tileset " + path + " has no <tileset>");
  std::string reason;
  auto bad = [&](const std::string& r) { return Fail(why, "tileset " + path + ": " + r); };
  if (!XmlInt(ts, "tilewidth", t.tileWidth, 1, 4096, &reason) ||
      !XmlInt(ts, "tileheight", t.tileHeight, 1, 4096, &reason) ||
      !XmlInt(ts, "margin", t.margin, 0, 4096, &reason, 0) || !XmlInt(ts, "spacing", t.spacing, 0, 4096, &reason, 0) ||
      !XmlInt(ts, "columns", t.columns, 0, 1 << 16, &reason, 0) ||
      !XmlInt(ts, "tilecount", t.tileCount, 0, TILED_MAX_TILE_COUNT, &reason, 0))
    return bad(reason);
  if (const pugi::xml_node img = ts.child("image")) {
    // A missing source attribute reads as an empty string, which TiledJoin refuses.
    const std::string src = img.attribute("source").value();
    auto joined = TiledJoin(path, src);
    if (!joined) return bad("image " + src + " lies outside the content");
    t.image = *joined;
    if (!XmlInt(img, "width", t.imageWidth, 0, 1 << 16, &reason, 0) ||
        !XmlInt(img, "height", t.imageHeight, 0, 1 << 16, &reason, 0))
      return bad(reason);
  }
  size_t count = 0;
  for (const pugi::xml_node tile : ts.children("tile")) {
    // Unlike a JSON array, the child list has no size to test beforehand, so tiles are counted
    // while they are read.
    if (++count > static_cast<size_t>(TILED_MAX_TILE_COUNT)) return bad("too many tiles");
    int id = 0;
    if (!XmlInt(tile, "id", id, 0, TILED_MAX_TILE_COUNT - 1, &reason)) return bad(reason);
    const pugi::xml_node img = tile.child("image");
    if (!img) continue;
    if (!t.image.empty()) return bad("a tile of a sheet has its own image");
    const std::string src = img.attribute("source").value();
    auto joined = TiledJoin(path, src);
    if (!joined) return bad("image " + src + " lies outside the content");
    t.tileImages.emplace_back(id, *joined);
  }
  return Finish(t, why);
}

// Layer data: an array of gids or a base64 string, maybe zlib or gzip.
bool ReadGids(const json& layer, size_t cells, std::vector<uint32_t>& out, std::string* why) {
  std::string encoding, compression;
  if (!String(layer, "encoding", encoding, why) || !String(layer, "compression", compression, why)) return false;
  if (!layer.contains("data")) return Fail(why, "has no \"data\"");
  const json& data = layer["data"];
  out.clear();
  // A layer without an encoding holds a plain array, the same form that "csv" stands for in JSON
  // maps.
  if (encoding.empty() || encoding == "csv") {
    if (!data.is_array()) return Fail(why, "\"data\" must be an array of tile ids");
    if (data.size() != cells)
      return Fail(why, "holds " + std::to_string(data.size()) + " tiles, the map has " + std::to_string(cells));
    out.reserve(cells);
    for (const json& v : data) {
      // The full 32-bit range is accepted because the high bits may hold flip flags, which
      // TileLayer masks off later. Negative and fractional numbers are refused.
      if (!v.is_number_unsigned() || v.get<uint64_t>() > UINT32_MAX)
        return Fail(why, "holds a tile id that is not one");
      out.push_back(v.get<uint32_t>());
    }
    return true;
  }
  if (encoding != "base64") return Fail(why, "has data in the unknown encoding \"" + encoding + "\"");
  if (!data.is_string()) return Fail(why, "\"data\" must be a base64 string");
  if (compression == "zstd")
    return Fail(why, "is compressed with zstd, which skiff-pack does not read (save it with zlib, gzip or none)");
  if (!compression.empty() && compression != "zlib" && compression != "gzip")
    return Fail(why, "is compressed with the unknown \"" + compression + "\"");
  std::string text = data.get<std::string>();
  // Base64 text may be wrapped or indented, so white space is removed before decoding.
  std::erase_if(text, [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; });
  shell::AesTool::Bytes raw;
  try {
    // The decoder reports bad input by throwing; it is turned into a reason here to match the
    // other readers.
    raw = shell::AesTool::Base64Decode(text);
  } catch (const std::exception&) {
    return Fail(why, "\"data\" is not base64");
  }
  // Each gid takes four bytes.
  const size_t want = cells * 4;
  std::string bytes;
  if (compression.empty()) {
    bytes.assign(raw.begin(), raw.end());
  } else {
    // Inflated into exactly the size the map needs: a byte more is refused,
    // so a small file never unpacks into a huge one.
    z_stream z{};
    // Adding 16 to the window bits makes zlib expect a gzip header; MAX_WBITS alone expects a zlib
    // one.
    if (inflateInit2(&z, compression == "gzip" ? 16 + MAX_WBITS : MAX_WBITS) != Z_OK)
      return Fail(why, "cannot be inflated");
    // The extra byte reveals data that is too long: 100 cells want 400 bytes, and if all 401 get
    // filled the size test below refuses the layer.
    bytes.assign(want + 1, '\0');
    z.next_in = raw.data();
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = reinterpret_cast<Bytef*>(bytes.data());
    z.avail_out = static_cast<uInt>(bytes.size());
    // The loop ends at the stream's end, on an error or when the buffer is full. Input cut short
    // ends it too, as inflate returns Z_BUF_ERROR once it can make no progress.
    int r = Z_OK;
    while (r == Z_OK && z.avail_out > 0) r = inflate(&z, Z_NO_FLUSH);
    const size_t got = bytes.size() - z.avail_out;
    // Released before the result is judged, so that the failing return below leaks nothing.
    inflateEnd(&z);
    // A full buffer with Z_OK is let through, so that the size test below can give the fitting
    // reason. Anything else short of the stream's end is damaged or incomplete data.
    if (r != Z_STREAM_END && !(r == Z_OK && z.avail_out == 0))
      return Fail(why, "\"data\" does not inflate (" + compression + ")");
    bytes.resize(got);
  }
  if (bytes.size() > want) return Fail(why, "holds more tiles than the map's " + std::to_string(cells));
  // Uncompressed data reaches this test as well, so exactly `cells` gids remain for the loop
  // below.
  if (bytes.size() != want)
    return Fail(why, "holds " + std::to_string(bytes.size() / 4) + " tiles, the map has " + std::to_string(cells));
  out.resize(cells);
  for (size_t i = 0; i < cells; ++i) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + i * 4);
    // The bytes are little-endian whatever the host uses: 01 02 00 00 gives 1 + 2 * 256 = 513.
    // Reading them as uint8_t avoids sign extension from char.
    out[i] = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
  }
  return true;
}

// Gives the first property that fits. A value of another type or beyond a million either way is
// passed over, and BuildTiledLevel then picks the order from the layer's place.
std::optional<int> SortingOrderProperty(const json& layer) {
  if (!layer.contains("properties") || !layer["properties"].is_array()) return {};
  for (const json& p : layer["properties"])
    if (p.is_object() && p.value("name", json()) == "sortingOrder" && p.contains("value") &&
        p["value"].is_number_integer() && std::llabs(p["value"].get<int64_t>()) <= 1'000'000)
      return static_cast<int>(p["value"].get<int64_t>());
  return {};
}

// Walks the layer tree and flattens it into `map`, whose tilesets must be complete and sorted by
// then. The two counters run across all layers, nested ones included, so their limits apply to the
// map as a whole.
struct Reader {
  TiledMap& map;
  std::string* why;
  int64_t totalCells = 0;
  int objects = 0;

  // dx, dy and visible carry what the enclosing groups add up to: a layer offset by 5 in a group
  // offset by 10 ends at 15, and a hidden group hides everything inside it.
  bool Layers(const json& layers, double dx, double dy, bool visible, int depth) {
    if (!layers.is_array()) return Fail(why, "\"layers\" must be an array");
    // Bounds the recursion, which follows the nesting of the file.
    if (depth > TILED_MAX_GROUP_DEPTH) return Fail(why, "has groups nested too deep");
    for (const json& l : layers) {
      if (!l.is_object()) return Fail(why, "\"layers\" must hold objects");
      std::string type, name, reason;
      bool shown = true;
      double ox = 0, oy = 0;
      if (!String(l, "type", type, &reason) || !String(l, "name", name, &reason) ||
          !Bool(l, "visible", shown, true, &reason) || !Number(l, "offsetx", ox, &reason) ||
          !Number(l, "offsety", oy, &reason))
        return Fail(why, "layer " + name + ": " + reason);
      if (map.tileLayers.size() + map.objectLayers.size() >= static_cast<size_t>(TILED_MAX_LAYERS))
        return Fail(why, "has more than " + std::to_string(TILED_MAX_LAYERS) + " layers");
      if (type == "group") {
        if (!l.contains("layers")) continue;
        if (!Layers(l["layers"], dx + ox, dy + oy, visible && shown, depth + 1)) return false;
      } else if (type == "tilelayer") {
        if (!TileLayer(l, name, dx + ox, dy + oy, visible && shown)) return false;
      } else if (type == "objectgroup") {
        if (!ObjectLayer(l, name, dx + ox, dy + oy, visible && shown)) return false;
      } else {
        // Other kinds, such as image layers, cost a warning and not the whole map.
        map.warnings.push_back("layer " + name + " (" + (type.empty() ? std::string("no type") : type) +
                               ") is left out: only tile and object layers make a level");
      }
    }
    return true;
  }

  bool TileLayer(const json& l, const std::string& name, double ox, double oy, bool visible) {
    if (l.contains("chunks")) return Fail(why, "layer " + name + " is stored in chunks, as infinite maps are");
    std::string reason;
    int w = 0, h = 0;
    // A layer that does not state its size is taken to have the map's.
    if (!Int(l, "width", w, 0, 1 << 16, &reason, map.width) || !Int(l, "height", h, 0, 1 << 16, &reason, map.height))
      return Fail(why, "layer " + name + ": " + reason);
    if (w != map.width || h != map.height)
      return Fail(why, "layer " + name + " is " + std::to_string(w) + " x " + std::to_string(h) + " tiles, the map " +
                           std::to_string(map.width) + " x " + std::to_string(map.height));
    const size_t cells = static_cast<size_t>(map.width) * static_cast<size_t>(map.height);
    totalCells += static_cast<int64_t>(cells);
    // Each layer may be within the limit for one map while many of them together are not, so the
    // sum is tested before the gids are read.
    if (totalCells > TILED_MAX_TOTAL_CELLS) return Fail(why, "has more tiles in all its layers than skiff-pack packs");
    TiledTileLayer layer;
    layer.name = name;
    layer.visible = visible;
    layer.offsetX = ox;
    layer.offsetY = oy;
    layer.sortingOrder = SortingOrderProperty(l);
    if (!ReadGids(l, cells, layer.gids, &reason)) return Fail(why, "layer " + name + " " + reason);
    for (size_t i = 0; i < cells; ++i) {
      // The mask drops the flip and rotation flags Tiled keeps in the high bits, so a turned tile
      // is packed as the plain one. The lookup below needs the bare gid.
      const uint32_t gid = layer.gids[i] & TILED_GID_MASK;
      layer.gids[i] = gid;
      int local = 0;
      // Checking here allows the message to name the cell: in a map 10 wide, i = 23 is column 3,
      // row 2, counted from the top left as in Tiled.
      if (gid != 0 && !TiledTilesetOf(map, gid, &local))
        return Fail(why, "layer " + name + ": tile id " + std::to_string(gid) + " at column " +
                             std::to_string(i % static_cast<size_t>(map.width)) + ", row " +
                             std::to_string(i / static_cast<size_t>(map.width)) + " belongs to no tileset");
    }
    map.tileLayers.push_back(std::move(layer));
    return true;
  }

  // Only upright rectangles can become box colliders, so any other object fails the map instead of
  // being dropped unnoticed. A layer without objects is still recorded and counts towards the
  // layer limit.
  bool ObjectLayer(const json& l, const std::string& name, double ox, double oy, bool visible) {
    TiledObjectLayer layer;
    layer.name = name;
    layer.visible = visible;
    if (l.contains("objects")) {
      if (!l["objects"].is_array()) return Fail(why, "layer " + name + ": \"objects\" must be an array");
      for (const json& o : l["objects"]) {
        if (++objects > TILED_MAX_OBJECTS)
          return Fail(why, "has more than " + std::to_string(TILED_MAX_OBJECTS) + " objects");
        if (!o.is_object()) return Fail(why, "layer " + name + ": \"objects\" must hold objects");
        TiledRect r;
        std::string reason;
        double rotation = 0;
        // The id is read first so that a problem with a later member can be reported with it.
        if (!Int(o, "id", r.id, 0, INT32_MAX, &reason, 0) || !String(o, "name", r.name, &reason) ||
            !Number(o, "x", r.x, &reason) || !Number(o, "y", r.y, &reason) || !Number(o, "width", r.width, &reason) ||
            !Number(o, "height", r.height, &reason) || !Number(o, "rotation", rotation, &reason))
          return Fail(why, "layer " + name + ": object " + std::to_string(r.id) + ": " + reason);
        const std::string label = "layer " + name + ": object " + (r.name.empty() ? std::to_string(r.id) : r.name);
        // These two are flags, so an explicit false still leaves a rectangle. The members tested
        // after them carry data, and their mere presence rules a rectangle out.
        for (const char* shape : {"ellipse", "point"})
          if (o.contains(shape) && o[shape] != false) return Fail(why, label + " is not a rectangle (" + shape + ")");
        for (const char* shape : {"polygon", "polyline", "text", "gid"})
          if (o.contains(shape)) return Fail(why, label + " is not a rectangle (" + shape + ")");
        if (o.contains("template"))
          return Fail(why, label + " comes from an object template, which skiff-pack does not read");
        if (rotation != 0) return Fail(why, label + " is rotated");
        if (!(r.width > 0 && r.height > 0)) return Fail(why, label + " is a rectangle without area");
        // The layer's offset is worked into each rectangle here, whereas a tile layer keeps its
        // own for BuildTiledLevel to place.
        r.x += ox;
        r.y += oy;
        layer.rects.push_back(std::move(r));
      }
    }
    map.objectLayers.push_back(std::move(layer));
    return true;
  }
};

}  // namespace

// Resolves `relative` from the folder of `from`, both counted from the content root. From
// "maps/town/a.json", "../tiles/b.png" gives "maps/tiles/b.png", while "../../../b.png" climbs
// above the root and gives nothing.
std::optional<std::string> TiledJoin(const std::string& from, const std::string& relative) {
  // The colon rules out drive letters and URL schemes. Backslashes are refused because the split
  // below knows only '/'.
  if (relative.empty() || relative[0] == '/' || relative[0] == '\\' || relative.find(':') != std::string::npos ||
      relative.find('\\') != std::string::npos || relative.find('\0') != std::string::npos)
    return std::nullopt;
  std::vector<std::string> parts;
  const size_t slash = from.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : from.substr(0, slash);
  // Both strings feed one list of parts, so a ".." in the second can remove a folder that came
  // from the first.
  for (const std::string& s : {folder, relative}) {
    size_t at = 0;
    while (at <= s.size()) {
      size_t end = s.find('/', at);
      if (end == std::string::npos) end = s.size();
      const std::string part = s.substr(at, end - at);
      if (part == "..") {
        // Tested at every step, so a path that leaves the root and comes back, such as
        // "a/../../a/x.png", is refused too.
        if (parts.empty()) return std::nullopt;
        parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
      at = end + 1;
    }
  }
  // Paths such as "." in the root folder cancel out to nothing and name no file.
  if (parts.empty()) return std::nullopt;
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

// With tilesets starting at 1 and 101, gid 100 is tile 99 of the first and gid 101 is tile 0 of
// the second. When null is returned, *localId is left untouched.
const TiledTileset* TiledTilesetOf(const TiledMap& map, uint32_t gid, int* localId) {
  // Tilesets sorted by first gid: the last one starting at or below it.
  auto after = std::upper_bound(map.tilesets.begin(), map.tilesets.end(), gid,
                                [](uint32_t g, const TiledTileset& t) { return g < t.firstGid; });
  // The gid lies below every tileset, as 0 does, since first gids start at 1.
  if (after == map.tilesets.begin()) return nullptr;
  const TiledTileset* best = &*(after - 1);
  const int64_t id = static_cast<int64_t>(gid) - best->firstGid;
  if (best->image.empty()) {
    // Ids in a collection may have gaps, so the tile must be found in the list and not merely lie
    // below a count.
    auto it = std::lower_bound(best->tileImages.begin(), best->tileImages.end(), id,
                               [](const std::pair<int, std::string>& e, int64_t v) { return e.first < v; });
    if (it == best->tileImages.end() || it->first != id) return nullptr;
    *localId = it->first;
    return best;
  }
  // Past the sheet's last tile: the gid falls in a gap before the next tileset, or after the final
  // one.
  if (id >= best->tileCount) return nullptr;
  *localId = static_cast<int>(id);
  return best;
}

bool ParseTiledTileset(std::string_view text, const std::string& path, TiledTileset& out, std::string* why) {
  out.file = path;
  // The ending decides the format: exactly ".tsx" is XML, everything else is read as JSON.
  const bool xml = path.size() >= 4 && path.compare(path.size() - 4, 4, ".tsx") == 0;
  if (xml) return ReadXmlTileset(text, path, out, why);
  // With exceptions turned off, a syntax error comes back as a discarded value.
  const json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) return Fail(why, "tileset " + path + " does not parse as JSON");
  return ReadJsonTileset(j, path, out, why);
}

bool ParseTiledMap(std::string_view text, const std::string& mapPath, const TiledFileReader& read, TiledMap& out,
                   std::string* why) {
  out = TiledMap{};
  const json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) return Fail(why, "does not parse as JSON");
  if (!j.is_object()) return Fail(why, "is not a Tiled map: the top level must be an object");
  std::string type, orientation;
  if (!String(j, "type", type, why) || !String(j, "orientation", orientation, why)) return false;
  // A missing type is accepted, but a missing orientation is not: it reads as empty and fails the
  // next test.
  if (!type.empty() && type != "map") return Fail(why, "is not a Tiled map (type \"" + type + "\")");
  if (orientation != "orthogonal")
    return Fail(why, "has the orientation \"" + orientation + "\": only orthogonal maps make levels");
  bool infinite = false;
  if (!Bool(j, "infinite", infinite, false, why)) return false;
  if (infinite)
    return Fail(why, "is an infinite map: levels need a fixed size (uncheck Infinite in the map's properties)");
  if (!Int(j, "width", out.width, 1, 1 << 16, why) || !Int(j, "height", out.height, 1, 1 << 16, why) ||
      !Int(j, "tilewidth", out.tileWidth, 1, 4096, why) || !Int(j, "tileheight", out.tileHeight, 1, 4096, why))
    return false;
  // Each side may reach 65536, so the product is taken in 64 bits to keep it from overflowing.
  if (static_cast<int64_t>(out.width) * out.height > TILED_MAX_CELLS)
    return Fail(why, "is " + std::to_string(out.width) + " x " + std::to_string(out.height) +
                         " tiles, more than a tile map holds (" + std::to_string(TILED_MAX_CELLS) + " cells)");
  if (j.contains("tilesets")) {
    const json& sets = j["tilesets"];
    if (!sets.is_array()) return Fail(why, "\"tilesets\" must be an array");
    if (sets.size() > static_cast<size_t>(TILED_MAX_TILESETS)) return Fail(why, "has too many tilesets");
    for (const json& s : sets) {
      if (!s.is_object()) return Fail(why, "\"tilesets\" must hold objects");
      TiledTileset t;
      int first = 0;
      if (!Int(s, "firstgid", first, 1, static_cast<int>(TILED_GID_MASK), why)) return Fail(why, "a tileset " + *why);
      std::string source;
      if (!String(s, "source", source, why)) return false;
      if (!source.empty()) {
        // The path in the map is relative to the map's folder, while `read` gets one counted from
        // the content root.
        auto path = TiledJoin(mapPath, source);
        if (!path) return Fail(why, "tileset " + source + " lies outside the content");
        std::string reason;
        auto bytes = read(*path, &reason);
        if (!bytes) return Fail(why, "tileset " + *path + " " + reason);
        if (!ParseTiledTileset(*bytes, *path, t, why)) return false;
      } else {
        // An embedded tileset has no file of its own, so messages name the map and its images are
        // resolved from the map's folder.
        t.file = mapPath;
        if (!ReadJsonTileset(s, mapPath, t, why)) return false;
      }
      t.firstGid = static_cast<uint32_t>(first);
      // Two tilesets with one start would leave it open which of them owns a gid.
      for (const TiledTileset& other : out.tilesets)
        if (other.firstGid == t.firstGid) return Fail(why, "has two tilesets from tile id " + std::to_string(first));
      out.tilesets.push_back(std::move(t));
    }
  }
  // The file may list tilesets in any order, but TiledTilesetOf searches by halves and needs them
  // ascending.
  std::stable_sort(out.tilesets.begin(), out.tilesets.end(),
                   [](const TiledTileset& a, const TiledTileset& b) { return a.firstGid < b.firstGid; });
  if (!j.contains("layers")) return Fail(why, "has no \"layers\"");
  Reader reader{out, why};
  // The top level starts without offset, visible and at depth 0.
  return reader.Layers(j["layers"], 0, 0, true, 0);
}

}  // namespace skiff::pack
