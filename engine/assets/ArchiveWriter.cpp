/*
 * Collects named byte strings in memory and writes them as one ZIP file through libzip. Add only
 * queues an entry; Write builds the archive under a temporary name and renames it once it is
 * complete.
 */
#include "engine/assets/ArchiveWriter.h"

#include <system_error>

#include <sys/stat.h>
#include <zip.h>

#include "engine/core/Text.h"

namespace skiff {
namespace {
// 1980-01-01 00:00:00, the first moment ZIP time stamps can hold.
constexpr zip_uint16_t DOS_TIME = 0;
// Years since 1980 start at bit 9, the month at bit 5 and the day at bit 0, which gives 33.
constexpr zip_uint16_t DOS_DATE = (0 << 9) | (1 << 5) | 1;
// The upper 16 bits of a ZIP entry's external attributes carry the Unix mode.
constexpr zip_uint32_t FILE_MODE = (S_IFREG | 0644u) << 16;
}  // namespace

bool ArchiveWriter::IsCompressedMedia(const std::string& fileName) {
  const std::string ext = text::ToLower(std::filesystem::path(fileName).extension().string());
  return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".ogg" || ext == ".mp3";
}

void ArchiveWriter::Add(std::string name, std::string bytes, bool store) {
  mEntries.push_back({std::move(name), std::move(bytes), store});
}

bool ArchiveWriter::Write(const std::filesystem::path& path, std::string* why) const {
  const std::filesystem::path partial = path.string() + ".partial";
  std::error_code ec;
  // A leftover from an earlier run would make ZIP_EXCL refuse to open.
  std::filesystem::remove(partial, ec);
  int err = 0;
  zip_t* z = zip_open(partial.c_str(), ZIP_CREATE | ZIP_EXCL, &err);
  if (!z) {
    zip_error_t e;
    zip_error_init_with_code(&e, err);
    *why = "cannot create " + path.string() + ": " + zip_error_strerror(&e);
    zip_error_fini(&e);
    return false;
  }
  auto fail = [&](const std::string& what) {
    *why = what + ": " + zip_strerror(z);
    // The message had to be built first, because this frees z.
    zip_discard(z);
    std::filesystem::remove(partial, ec);
    return false;
  };
  for (const Entry& e : mEntries) {
    // The archive reads the bytes when it is closed; they live in mEntries.
    zip_source_t* src = zip_source_buffer(z, e.bytes.data(), e.bytes.size(), 0);
    if (!src) return fail("cannot add " + e.name);
    const zip_int64_t at = zip_file_add(z, e.name.c_str(), src, ZIP_FL_ENC_UTF_8);
    if (at < 0) {
      // A source that was not added still belongs to this function.
      zip_source_free(src);
      return fail("cannot add " + e.name);
    }
    const auto index = static_cast<zip_uint64_t>(at);
    if (zip_set_file_compression(z, index, e.store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9) != 0 ||
        zip_file_set_dostime(z, index, DOS_TIME, DOS_DATE, 0) != 0 ||
        zip_file_set_external_attributes(z, index, 0, ZIP_OPSYS_UNIX, FILE_MODE) != 0)
      return fail("cannot set up " + e.name);
  }
  // Compression and writing happen here, and a failed close leaves z open for fail to discard.
  if (zip_close(z) != 0) return fail("cannot write " + path.string());
  std::filesystem::rename(partial, path, ec);
  if (ec) {
    *why = "cannot write " + path.string() + ": " + ec.message();
    std::filesystem::remove(partial, ec);
    return false;
  }
  return true;
}

}  // namespace skiff
