/*
 * Derives one file path from a manifest entry's fields without touching the disk, so objects built
 * from equal entries act on the same unfinished file.
 */
#include "shell/update/PartialDownload.h"

#include "shell/update/ManifestName.h"
#include "shell/util/Util.h"

namespace skiff::shell {
namespace fs = std::filesystem;

namespace {
constexpr const char* EXT = ".download";
fs::path Folder(const std::string& cache) { return fs::path(cache) / ManifestName::PARTIAL_DIR; }
}  // namespace

PartialDownload::PartialDownload(const std::string& cache, const std::string& name, const std::string& md5,
                                 std::optional<uint64_t> size)
    : mSize(size) {
  // Names hold no control byte, so the NUL keeps the fields apart.
  std::string entry = name;
  entry += '\0';
  entry += md5;
  entry += '\0';
  // An unknown size leaves this field empty, which gives another digest than a size of 0.
  if (size) entry += std::to_string(*size);
  mFile = Folder(cache) / (Util::MD5(entry) + EXT);
}

uint64_t PartialDownload::ResumeFrom() const {
  std::error_code ec;
  const uint64_t have = fs::file_size(mFile, ec);
  if (ec || have == 0) return 0;
  // With a size of 100, 99 bytes resume at 99, while 100 or 120 are dropped; without a size,
  // whatever length is there resumes.
  if (mSize && have >= *mSize) {
    Discard();
    return 0;
  }
  return have;
}

void PartialDownload::Discard() const {
  std::error_code ec;
  fs::remove(mFile, ec);
}

void PartialDownload::RemoveAllBut(const std::string& cache, const std::unordered_set<std::string>& keep) {
  std::error_code ec;
  for (fs::directory_iterator it(Folder(cache), ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    if (p.extension() == EXT && !keep.count(p.filename().string())) {
      // Kept apart from ec, which ends the loop, so one failed removal does not stop the rest.
      std::error_code rc;
      fs::remove(p, rc);
    }
  }
}

}  // namespace skiff::shell
