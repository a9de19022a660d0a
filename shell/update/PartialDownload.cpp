#include "shell/update/PartialDownload.h"

#include <unordered_set>

#include "engine/core/Files.h"
#include "shell/update/ManifestName.h"
#include "shell/util/Util.h"

namespace skiff::shell {
namespace fs = std::filesystem;

namespace {
constexpr const char* FILE_EXT = ".download";
constexpr const char* RECORD_EXT = ".entry";

fs::path Folder(const std::string& cache) { return fs::path(cache) / ManifestName::PARTIAL_DIR; }
}  // namespace

PartialDownload::PartialDownload(const std::string& cache, const std::string& name) : mName(name) {
  const std::string stem = Util::MD5(name);
  mFile = Folder(cache) / (stem + FILE_EXT);
  mRecord = Folder(cache) / (stem + RECORD_EXT);
}

uint64_t PartialDownload::Prepare(const std::string& md5, std::optional<uint64_t> size) {
  const std::string entry = mName + "\n" + md5 + "\n" + (size ? std::to_string(*size) : std::string()) + "\n";
  std::error_code ec;
  uint64_t have = 0;
  if (files::ReadAll(mRecord) == entry) {
    have = fs::file_size(mFile, ec);
    if (ec) have = 0;
  }
  // A file as long as the entry's size is asked for again whole: had it
  // been right, its check would have moved it into place.
  if (have > 0 && (!size || have < *size)) return have;
  Discard();
  fs::create_directories(mRecord.parent_path(), ec);
  std::string error;
  if (!files::WriteAtomic(mRecord.string(), entry, &error)) Util::LogWarning(error);
  return 0;
}

void PartialDownload::Discard() const { Discard(mFile); }

void PartialDownload::Discard(const fs::path& file) {
  std::error_code ec;
  fs::remove(file, ec);
  fs::path record = file;
  fs::remove(record.replace_extension(RECORD_EXT), ec);
}

void PartialDownload::RemoveAllBut(const std::string& cache, const std::vector<std::string>& keep) {
  std::unordered_set<std::string> stems;
  for (const std::string& name : keep) stems.insert(Util::MD5(name));
  std::error_code ec;
  for (fs::directory_iterator it(Folder(cache), ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    const fs::path ext = p.extension();
    if ((ext == FILE_EXT || ext == RECORD_EXT) && !stems.count(p.stem().string())) {
      std::error_code rc;
      fs::remove(p, rc);
    }
  }
}

}  // namespace skiff::shell
