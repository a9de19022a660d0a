#pragma once
// Builds a bundle file (docs/bundles.md): the asset records of bundle.json
// and their payload entries, written byte-for-byte reproducibly.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/ArchiveWriter.h"

namespace skiff {

class BundleWriter {
 public:
  explicit BundleWriter(std::string bundleName) : mName(std::move(bundleName)) {}

  // A record without payload (a material, a sprite of another texture).
  void AddAsset(nlohmann::json record);
  // A record whose payload becomes the entry `entryName`; compressed media
  // are stored, everything else deflated.
  void AddAsset(nlohmann::json record, const std::string& entryName, std::string payload);

  const std::string& name() const { return mName; }
  bool empty() const { return mRecords.empty(); }
  // Writes the bundle once; the payloads move into the file.
  bool Write(const std::filesystem::path& path, std::string* why);

 private:
  struct Payload {
    std::string entry;
    std::string bytes;
  };
  std::string mName;
  nlohmann::json mRecords = nlohmann::json::array();
  std::vector<Payload> mPayloads;
};

}  // namespace skiff
