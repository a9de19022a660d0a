/*
 * Turns a content file into an ImportedAsset: a JSON record, an optional payload and the names
 * other assets refer to. Import reads the file and its metadata, fills the fields common to all
 * types, then branches on the lower-case extension to a check or conversion for that type. Helpers
 * report a failure by returning false and setting the reason in `why`, which they write through
 * without a null check. Some branches replace the payload they were given: a font reference
 * becomes the font's bytes, and a Tiled map becomes a template that leaves its tile sprites for
 * the packer to attach to textures.
 */
#include "apps/skiff-pack/AssetImporter.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <tuple>

#include <ft2build.h>
#include <mpg123.h>
#include FT_FREETYPE_H
// Before the vorbis header, whose one-letter macros would break it.
#include "engine/assets/Texture.h"
#include "engine/core/Template.h"

#include <stb/stb_vorbis.h>

#include "apps/skiff-pack/TiledLevel.h"
#include "engine/core/Files.h"
#include "engine/core/Text.h"

namespace skiff::pack {
namespace {
using files::ReadAll;
using nlohmann::json;
namespace fs = std::filesystem;

// The result keeps its dot, so "ui/Bg.PNG" gives ".png" and a name without a dot gives an empty
// string.
std::string Extension(const std::string& path) { return text::ToLower(fs::path(path).extension().string()); }

// Only parse errors are caught. The message reads on from a file name, so callers can put one in
// front of it.
bool ParseJson(const std::string& text, json& out, std::string* why) {
  try {
    out = json::parse(text);
    return true;
  } catch (const json::parse_error& e) {
    *why = std::string("does not parse as JSON: ") + e.what();
    return false;
  }
}

// Reads four bytes with the least significant first, so 10 27 00 00 (hex) gives 10000. The caller
// must make sure that at + 4 is within the string. The cast to uint8_t matters where char is
// signed: a byte of 0x80 or more would otherwise set all the higher bits.
uint32_t Le32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(s[at + static_cast<size_t>(i)]);
  return v;
}

// Seconds of PCM in a RIFF/WAVE file, from its byte rate and data size.
bool WavLength(const std::string& s, double& seconds) {
  // The RIFF size in bytes 4 to 7 is not consulted; the walk below is bounded by the real length
  // of the file.
  if (s.size() < 12 || s.compare(0, 4, "RIFF") != 0 || s.compare(8, 4, "WAVE") != 0) return false;
  uint32_t byteRate = 0;
  // Chunks follow one another as a four-byte tag, a four-byte size and the body. The loop
  // condition covers the tag and the size, but not the body.
  for (size_t at = 12; at + 8 <= s.size();) {
    const uint32_t size = Le32(s, at + 4);
    // The byte rate lies 8 bytes into the body of "fmt ", so the file must reach at least 20 bytes
    // past the chunk's start.
    if (s.compare(at, 4, "fmt ") == 0 && size >= 16 && at + 8 + 12 <= s.size()) byteRate = Le32(s, at + 8 + 8);
    if (s.compare(at, 4, "data") == 0) {
      // A "data" chunk before "fmt ", or a rate of zero, would lead to a division by zero below.
      if (byteRate == 0) return false;
      // The stated size may exceed what the file holds, so the bytes present set the limit. With
      // 88200 bytes at 176400 bytes per second the result is 0.5 seconds.
      const uint64_t bytes = std::min<uint64_t>(size, s.size() - (at + 8));
      seconds = static_cast<double>(bytes) / byteRate;
      return true;
    }
    // Bodies are padded to an even length, which the size does not count: a chunk of size 5 takes
    // 8 + 5 + 1 = 14 bytes. Without the padding the next tag would be read one byte early.
    at += 8 + static_cast<size_t>(size) + (size & 1);
  }
  return false;
}

// Proves the bytes are a font by opening the first face in them. FreeType reads from the caller's
// buffer without copying it, so the face is closed before the function returns, and before the
// library that owns it.
bool IsFont(const std::string& bytes) {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return false;
  FT_Face face = nullptr;
  const bool ok = FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                     static_cast<FT_Long>(bytes.size()), 0, &face) == 0;
  if (ok) FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return ok;
}

// A .font file names the font to pack instead of holding it, so that a
// font from the system's packages never has to be copied into the content:
// {"files": [paths, first found wins; relative to the .font file],
//  "family": name, "size": points}.
bool ImportFontReference(ImportedAsset& a, json& meta, std::string* why) {
  // The reference is parsed out of the payload first, because the payload is later overwritten
  // with the font's own bytes.
  json ref;
  if (!ParseJson(a.payload, ref, why)) return false;
  if (!ref.is_object() || !ref.contains("files") || !ref["files"].is_array() || ref["files"].empty())
    return *why = "needs \"files\": a list of font file paths", false;
  std::string tried;
  for (const json& f : ref["files"]) {
    if (!f.is_string()) return *why = "\"files\" must hold paths", false;
    fs::path p = f.get<std::string>();
    if (p.is_relative()) p = a.source.parent_path() / p;
    tried += (tried.empty() ? "" : ", ") + p.string();
    // Only a missing file moves the search on to the next path. One that exists but cannot be read
    // ends the import, and entries after the first hit are not looked at.
    if (!fs::is_regular_file(p)) continue;
    auto bytes = ReadAll(p);
    if (!bytes) return *why = p.string() + " cannot be read: " + std::strerror(errno), false;
    a.payload = std::move(*bytes);
    // A value from the .meta file wins over the same key in the .font file.
    for (const char* key : {"family", "size"})
      if (ref.contains(key) && !meta.contains(key)) meta[key] = ref[key];
    return true;
  }
  return *why = "names no font file that exists (tried " + tried + ")", false;
}

bool OggLength(const std::string& s, double& seconds) {
  int err = 0;
  stb_vorbis* v = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(s.data()), static_cast<int>(s.size()),
                                         &err, nullptr);
  if (!v) return false;
  seconds = stb_vorbis_stream_length_in_seconds(v);
  stb_vorbis_close(v);
  return seconds >= 0;
}

// Seconds of an MP3 file, decoding it whole: frame headers alone miss the
// encoder's delay and padding, which the decoder takes off.
bool Mp3Length(const std::string& s, double& seconds) {
  mpg123_handle* mh = mpg123_new(nullptr, nullptr);
  if (!mh) return false;
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  uint64_t frames = 0;
  long rate = 0;
  int channels = 0, encoding = 0;
  bool ok = mpg123_open_feed(mh) == MPG123_OK &&
            mpg123_feed(mh, reinterpret_cast<const unsigned char*>(s.data()), s.size()) == MPG123_OK;
  // The whole file has been fed already, so the loop only drains the decoder. A format report sets
  // the rate and sample layout that the counting below depends on.
  for (int r = MPG123_OK; ok;) {
    off_t num = 0;
    unsigned char* audio = nullptr;
    size_t bytes = 0;
    r = mpg123_decode_frame(mh, &num, &audio, &bytes);
    if (r == MPG123_NEW_FORMAT) {
      mpg123_getformat(mh, &rate, &channels, &encoding);
    } else if (r == MPG123_OK) {
      // Size of one sample across all channels: 16-bit stereo is 2 * 2 = 4 bytes, so 4608 decoded
      // bytes count as 1152 frames.
      const int sample = mpg123_encsize(encoding) * channels;
      if (sample > 0) frames += bytes / static_cast<size_t>(sample);
    } else {
      // With no more input to come, a request for more means the end of the stream and counts as
      // success. Other codes are decoding errors.
      ok = r == MPG123_NEED_MORE || r == MPG123_DONE;
      break;
    }
  }
  mpg123_delete(mh);
  // A stream that decodes to no audio is refused, and the rate check keeps the division below
  // valid.
  if (!ok || rate <= 0 || frames == 0) return false;
  seconds = static_cast<double>(frames) / static_cast<double>(rate);
  return true;
}

// Checks the image header and lists the image's sprites under "sub" in the record. A width above
// zero after a failed check means the size was read but the image was refused, so the specific
// reason is passed on. The payload itself stays as it was.
bool ImportTexture(ImportedAsset& a, const json& meta, std::string* why) {
  int w = 0, h = 0;
  std::string reason;
  // The client's own check, so nothing it would refuse is shipped.
  if (!Texture::ReadHeader(reinterpret_cast<const uint8_t*>(a.payload.data()), a.payload.size(), w, h, &reason))
    return *why = w > 0 ? "is " + reason : "is not a readable PNG or JPEG image", false;
  json sprites = json::array();
  // Builds a sub-asset record named after the texture, such as "ui/atlas.png/ok". Optional keys
  // are copied only when present.
  auto spriteRecord = [&](const json& s, const std::string& name) {
    json r = {{"name", a.path + "/" + name}, {"type", "Sprite"}};
    for (const char* key : {"rect", "pivot", "border", "pixelsPerUnit"})
      if (s.contains(key)) r[key] = s[key];
    // The image's own setting serves as the default for sprites that do not give theirs.
    if (!r.contains("pixelsPerUnit") && meta.contains("pixelsPerUnit")) r["pixelsPerUnit"] = meta["pixelsPerUnit"];
    return r;
  };
  // A "sprites" key replaces the default sprite, so an empty array leaves the texture with none.
  // Without the key, the metadata itself is read as the one sprite's settings and "ui/bg.png" gets
  // "ui/bg.png/bg".
  if (meta.contains("sprites")) {
    if (!meta["sprites"].is_array()) return *why = "meta: \"sprites\" must be an array", false;
    for (const json& s : meta["sprites"]) {
      if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || s["name"].get<std::string>().empty())
        return *why = "meta: every sprite needs a \"name\"", false;
      sprites.push_back(spriteRecord(s, s["name"].get<std::string>()));
    }
  } else {
    // One sprite over the whole image, so the picture loads as a sprite too.
    sprites.push_back(spriteRecord(meta, fs::path(a.path).stem().string()));
  }
  // The names must be collected before the next line moves the array away.
  for (const json& s : sprites) a.names.push_back(s["name"].get<std::string>());
  a.record["sub"] = std::move(sprites);
  return true;
}

// A Tiled map becomes a level template; its tilesets and their images are
// read from the content's assets (`root`), never from outside them.
bool ImportTiledLevel(ImportedAsset& a, const fs::path& root, std::string* why, std::vector<std::string>* warnings) {
  std::error_code ec;
  // Links in the root are resolved too, since the containment test compares it with resolved file
  // paths.
  const fs::path top = fs::canonical(root, ec);
  if (ec) return *why = "its folder cannot be read: " + ec.message(), false;
  auto inside = [&](const std::string& path, fs::path& file, std::string* reason) {
    // Links and ".." are resolved before the comparison, and the file need not exist. A path that
    // climbs out of the root yields a relative path starting with "..", which is refused.
    file = fs::weakly_canonical(root / path, ec);
    const auto rel = ec ? fs::path() : file.lexically_relative(top);
    if (ec || rel.empty() || *rel.begin() == "..") return *reason = "lies outside the content", false;
    return true;
  };
  auto read = [&](const std::string& path, std::string* reason) -> std::optional<std::string> {
    fs::path file;
    if (!inside(path, file, reason)) return std::nullopt;
    auto bytes = ReadAll(file);
    if (!bytes) *reason = std::string("cannot be read: ") + std::strerror(errno);
    return bytes;
  };
  // Each image is read once, however many of its tiles the map uses.
  std::map<std::string, std::optional<std::pair<int, int>>> sizes;
  auto imageSize = [&](const std::string& path, int& w, int& h) {
    // A failure is remembered as an empty entry, so an unreadable image is not tried again for its
    // other tiles.
    auto [it, fresh] = sizes.try_emplace(path);
    if (fresh) {
      std::string reason;
      const std::string ext = Extension(path);
      auto bytes = ext == ".png" || ext == ".jpg" || ext == ".jpeg" ? read(path, &reason) : std::nullopt;
      int iw = 0, ih = 0;
      if (bytes && Texture::ReadHeader(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), iw, ih))
        it->second = std::pair{iw, ih};
    }
    if (!it->second) return false;
    std::tie(w, h) = *it->second;
    return true;
  };
  TiledMap map;
  // The map is parsed, built into a level and checked as a template in that order. Warnings are
  // handed over only after all three succeed.
  if (!ParseTiledMap(a.payload, a.path, read, map, why)) return false;
  TiledLevel level;
  if (!BuildTiledLevel(map, fs::path(a.path).stem().string(), imageSize, level, why)) return false;
  std::string reason;
  if (!CheckTemplate(level.root, &reason)) return *why = "does not make a template: " + reason, false;
  for (std::string& w : map.warnings) warnings->push_back(std::move(w));
  for (std::string& w : level.warnings) warnings->push_back(std::move(w));
  a.record["type"] = "Prefab";
  // The map's source text is replaced by the generated template, so the Tiled format does not
  // reach the bundle.
  a.payload = level.root.dump();
  AssetImporter::CollectReferences(level.root, a.references);
  // The sprites belong on textures that may not be imported yet, so they are only recorded here.
  a.spritesOnTextures = std::move(level.sprites);
  return true;
}

}  // namespace

bool AssetImporter::IsTileset(const fs::path& file) {
  const std::string ext = Extension(file.string());
  return ext == ".tsj" || ext == ".tsx";
}

// Appends the string under every "asset" key at any depth, in whole and with duplicates kept. A
// sprite reference keeps its sprite part, which works because textures list their sprite names
// too.
void AssetImporter::CollectReferences(const json& j, std::vector<std::string>& out) {
  if (j.is_object()) {
    if (j.contains("asset") && j["asset"].is_string()) out.push_back(j["asset"].get<std::string>());
    for (const auto& [k, v] : j.items()) CollectReferences(v, out);
  } else if (j.is_array()) {
    for (const json& v : j) CollectReferences(v, out);
  }
}

bool AssetImporter::Import(const fs::path& file, const std::string& assetPath, ImportedAsset& a, std::string* why,
                           std::vector<std::string>* warnings) {
  auto bytes = ReadAll(file);
  if (!bytes) return *why = std::string("cannot be read: ") + std::strerror(errno), false;
  json meta = json::object();
  // The suffix follows the full file name: "bg.png" looks for "bg.png.meta".
  const fs::path metaFile = file.string() + META_SUFFIX;
  if (fs::exists(metaFile)) {
    auto text = ReadAll(metaFile);
    if (!text) return *why = "its " + metaFile.filename().string() + " cannot be read", false;
    if (!ParseJson(*text, meta, why)) return *why = metaFile.filename().string() + " " + *why, false;
    if (!meta.is_object()) return *why = metaFile.filename().string() + " must hold a JSON object", false;
  }

  // Results left from an earlier use are dropped here. A failure before this point leaves the
  // caller's object unchanged, while a later one may leave it half filled.
  a = ImportedAsset{};
  a.path = assetPath;
  a.source = file;
  a.names.push_back(assetPath);
  a.record = {{"name", assetPath}};
  a.payload = std::move(*bytes);
  a.hasPayload = true;
  const std::string ext = Extension(assetPath);

  if (ext == ".png" || ext == ".jpg" || ext == ".jpeg") {
    a.record["type"] = "Texture";
    return ImportTexture(a, meta, why);
  }
  if (ext == ".prefab") {
    json tree;
    if (!ParseJson(a.payload, tree, why)) return false;
    if (!tree.is_object()) return *why = "is not a template: the top level must be an object", false;
    std::string reason;
    if (!CheckTemplate(tree, &reason)) return *why = "is not a template: " + reason, false;
    a.record["type"] = "Prefab";
    CollectReferences(tree, a.references);
    return true;
  }
  if (ext == ".tmj") {
    // The assets' folder: the file's path without its asset path.
    const std::string whole = file.generic_string();
    // Cutting the asset path off the end gives the root: "game/assets/maps/a.tmj" with
    // "maps/a.tmj" leaves "game/assets/". The match is checked first, since otherwise the cut
    // would give a wrong folder.
    if (whole.size() <= assetPath.size() ||
        whole.compare(whole.size() - assetPath.size(), assetPath.size(), assetPath) != 0)
      return *why = "is not under the content's assets", false;
    return ImportTiledLevel(a, whole.substr(0, whole.size() - assetPath.size()), why, warnings);
  }
  if (ext == ".mat") {
    json m;
    if (!ParseJson(a.payload, m, why)) return false;
    if (!m.is_object()) return *why = "is not a material: the top level must be an object", false;
    if (m.contains("textures")) {
      if (!m["textures"].is_object()) return *why = "\"textures\" must map names to texture asset paths", false;
      for (const auto& [k, v] : m["textures"].items()) {
        if (!v.is_string()) return *why = "texture " + k + " must be an asset path", false;
        // Textures in a material are plain strings without an "asset" key, so CollectReferences
        // would not find them.
        a.references.push_back(v.get<std::string>());
      }
    }
    a.record["type"] = "Material";
    a.record["meta"] = std::move(m);
    // A material lives wholly in its record, so the bundle stores no separate data for it.
    a.hasPayload = false;
    a.payload.clear();
    return true;
  }
  if (ext == ".wav" || ext == ".ogg" || ext == ".mp3") {
    a.record["type"] = "AudioClip";
    double seconds = 0;
    // A length in the metadata takes the place of measuring, and the audio data is then not
    // examined.
    if (meta.contains("length")) {
      if (!meta["length"].is_number() || meta["length"].get<double>() < 0)
        return *why = "meta: \"length\" must be a number of seconds", false;
      seconds = meta["length"].get<double>();
    } else if (ext == ".wav" && !WavLength(a.payload, seconds)) {
      return *why = "is not a readable WAVE file", false;
    } else if (ext == ".ogg" && !OggLength(a.payload, seconds)) {
      return *why = "is not a readable Ogg Vorbis file", false;
    } else if (ext == ".mp3" && !Mp3Length(a.payload, seconds)) {
      return *why = "is not a readable MP3 file", false;
    }
    a.record["meta"] = {{"length", seconds}};
    return true;
  }
  if (ext == ".ttf" || ext == ".otf" || ext == ".ttc" || ext == ".font") {
    // The reference must be resolved first, because the font check looks at the payload it puts in
    // place.
    if (ext == ".font" && !ImportFontReference(a, meta, why)) return false;
    if (!IsFont(a.payload)) return *why = "is not a font FreeType can read", false;
    a.record["type"] = "Font";
    json fontMeta = json::object();
    for (const char* key : {"family", "size"})
      if (meta.contains(key)) fontMeta[key] = meta[key];
    if (!fontMeta.empty()) a.record["meta"] = std::move(fontMeta);
    return true;
  }
  // These are packed byte for byte; JSON and XML are not parsed here.
  if (ext == ".txt" || ext == ".json" || ext == ".xml" || ext == ".csv" || ext == ".bytes" || ext == ".lua") {
    a.record["type"] = "TextAsset";
    return true;
  }
  return *why = "has a type skiff-pack does not know (" + (ext.empty() ? std::string("no extension") : ext) + ")",
         false;
}

}  // namespace skiff::pack
