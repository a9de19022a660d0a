/*
 * Collects asset records and payloads in memory, then writes them as one archive with bundle.json
 * added first.
 */
#include "engine/assets/BundleWriter.h"

namespace skiff {

void BundleWriter::AddAsset(nlohmann::json record) { mRecords.push_back(std::move(record)); }

void BundleWriter::AddAsset(nlohmann::json record, const std::string& entryName, std::string payload) {
  // Links the record to its payload, replacing any "entry" the record already had.
  record["entry"] = entryName;
  mRecords.push_back(std::move(record));
  mPayloads.push_back({entryName, std::move(payload)});
}

bool BundleWriter::Write(const std::filesystem::path& path, std::string* why) {
  ArchiveWriter archive;
  // JSON object keys are ordered, so equal records give equal text.
  archive.Add("bundle.json", nlohmann::json{{"name", mName}, {"assets", mRecords}}.dump(1));
  for (Payload& p : mPayloads) {
    // Must be read before the next line moves p.entry away.
    const bool store = ArchiveWriter::IsCompressedMedia(p.entry);
    archive.Add(std::move(p.entry), std::move(p.bytes), store);
  }
  mPayloads.clear();
  return archive.Write(path, why);
}

}  // namespace skiff
