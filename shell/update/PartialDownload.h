#pragma once
// An unfinished download in the cache's folder of unfinished files, where no
// manifest name can point. Its file name is a digest of the manifest entry
// it belongs to (name, MD5 and size), so that a later attempt, in this run
// or the next, resumes only a file of the very same entry.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>

namespace skiff::shell {

class PartialDownload {
 public:
  PartialDownload(const std::string& cache, const std::string& name, const std::string& md5,
                  std::optional<uint64_t> size);

  const std::filesystem::path& file() const { return mFile; }

  // The bytes a download may resume from: those of the partial file, when
  // it is shorter than the entry's size. A file as long as the size is
  // removed (had it been right, its check would have moved it into place).
  uint64_t ResumeFrom() const;
  void Discard() const;

  // Removes every unfinished download whose file name is not in `keep`
  // (file().filename() of the entries still wanted).
  static void RemoveAllBut(const std::string& cache, const std::unordered_set<std::string>& keep);

 private:
  std::filesystem::path mFile;
  std::optional<uint64_t> mSize;
};

}  // namespace skiff::shell
