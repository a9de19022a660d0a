#pragma once
// Writes ZIP archives whose bytes depend only on their entries: entries in
// the order given, one fixed time stamp and fixed permissions. Unchanged
// content then never changes a digest, so it never triggers a download.
#include <filesystem>
#include <string>
#include <vector>

namespace skiff {

class ArchiveWriter {
 public:
  // Payloads that are compressed already (images, audio) are stored.
  static bool IsCompressedMedia(const std::string& fileName);

  // `store` false deflates the entry.
  void Add(std::string name, std::string bytes, bool store = false);
  size_t size() const { return mEntries.size(); }

  // Writes the archive atomically. False with `why` set on failure.
  bool Write(const std::filesystem::path& path, std::string* why) const;

 private:
  struct Entry {
    std::string name;
    std::string bytes;
    bool store = false;
  };
  std::vector<Entry> mEntries;
};

}  // namespace skiff
