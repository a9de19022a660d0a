#pragma once
// Turns one content file into the bundle record that holds it: the type by
// its extension, metadata from an optional "<file>.meta" JSON beside it,
// and the asset paths it refers to (templates and materials).
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace skiff::pack {

struct ImportedAsset {
  std::string path;              // asset path, e.g. "ui/main/bg.png"
  std::filesystem::path source;  // the content file, for messages
  nlohmann::json record;         // bundle.json record, without "entry"
  bool hasPayload = false;
  std::string payload;
  std::vector<std::string> references;  // asset names this asset points at
  std::vector<std::string> names;       // names it answers to: its path and sub-asset names
  // Sprites this asset needs on textures of the content (a level's tiles):
  // texture asset path, sub-asset record.
  std::vector<std::pair<std::string, nlohmann::json>> spritesOnTextures;
};

class AssetImporter {
 public:
  static constexpr const char* META_SUFFIX = ".meta";
  // Tilesets are read by the maps that name them, not packed themselves.
  static bool IsTileset(const std::filesystem::path& file);

  // False with `why` (the reason, without the file name) when the file cannot
  // be read, its type is unknown or its content or metadata is malformed.
  // Notes that are not errors go to `warnings`.
  static bool Import(const std::filesystem::path& file, const std::string& assetPath, ImportedAsset& out,
                     std::string* why, std::vector<std::string>* warnings);
  // The asset name part of a reference: "ui/main/atlas.png/ok" is a sprite
  // of "ui/main/atlas.png".
  static void CollectReferences(const nlohmann::json& j, std::vector<std::string>& out);
};

}  // namespace skiff::pack
