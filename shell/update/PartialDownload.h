#pragma once
// An unfinished download: the bytes so far in the cache's folder of
// unfinished files (under a digest of the name, where no manifest name can
// point), and beside them the manifest entry they belong to, so that a later
// attempt, in this run or the next, asks only for the rest.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace skiff::shell {

class PartialDownload {
 public:
  PartialDownload(const std::string& cache, const std::string& name);

  const std::filesystem::path& file() const { return mFile; }
  const std::filesystem::path& record() const { return mRecord; }

  // The bytes a download of entry (name, md5, size) may resume from: those
  // of a partial file of the same entry, shorter than the size. Anything
  // else there is dropped and this entry recorded, to start from nothing.
  uint64_t Prepare(const std::string& md5, std::optional<uint64_t> size);
  // Removes the partial file and its record.
  void Discard() const;
  static void Discard(const std::filesystem::path& file);

  // Removes the unfinished downloads of every name but `keep`'s.
  static void RemoveAllBut(const std::string& cache, const std::vector<std::string>& keep);

 private:
  std::string mName;
  std::filesystem::path mFile, mRecord;
};

}  // namespace skiff::shell
