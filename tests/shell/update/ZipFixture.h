/*
 * Builds zip archives from a table of entries and reads results back as plain maps and lists that
 * tests can compare in one step. MakeArchive sends the table to the chosen writer, leaves the
 * archive file in the given folder and returns its bytes, so a test can unpack from either.
 * ReadTree and EntryNames then show what reached the disk or the archive.
 */
#pragma once
// Archives written by two independent writers (libzip and Python's zipfile)
// from one entry table, and a snapshot of what landed on disk.
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Files.h"

namespace skiff::test {

struct ZipEntrySpec {
  std::string name;  // verbatim, "\" and ".." included
  std::string data;  // names ending with "/" are folder entries and get none
  bool deflate = true;
};

enum class ZipWriter { Libzip, Python };

inline const char* WriterName(ZipWriter w) { return w == ZipWriter::Libzip ? "Libzip" : "Python"; }

// Returns void because the ASSERT macros leave by a plain return; a failure ends this function but
// not its caller.
inline void WriteWithLibzip(const std::vector<ZipEntrySpec>& entries, const std::filesystem::path& out) {
  int code = 0;
  zip_t* z = zip_open(out.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  ASSERT_NE(z, nullptr) << "libzip error " << code;
  for (const auto& e : entries) {
    // Only a trailing "/" makes a folder entry here; a name ending in "\" is written as a file
    // with that name.
    if (!e.name.empty() && e.name.back() == '/') {
      ASSERT_GE(zip_dir_add(z, e.name.c_str(), 0), 0) << e.name;
      continue;
    }
    // The final 0 leaves the buffer with the caller. libzip reads it in zip_close, so the entries
    // must live until then.
    zip_source_t* src = zip_source_buffer(z, e.data.data(), e.data.size(), 0);
    ASSERT_NE(src, nullptr);
    const zip_int64_t i = zip_file_add(z, e.name.c_str(), src, 0);
    ASSERT_GE(i, 0) << e.name << ": " << zip_strerror(z);
    ASSERT_EQ(zip_set_file_compression(z, static_cast<zip_uint64_t>(i), e.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0),
              0);
  }
  ASSERT_EQ(zip_close(z), 0) << zip_strerror(z);
}

inline void WriteWithPython(const std::vector<ZipEntrySpec>& entries, const std::filesystem::path& out) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& e : entries) list.push_back({{"name", e.name}, {"data", e.data}, {"deflate", e.deflate}});
  const std::string spec = out.string() + ".json";
  // The table goes to the script as JSON beside the archive, such as package.zip.json, so names
  // and data must be valid UTF-8 or dump throws.
  ASSERT_TRUE(files::WriteAtomic(spec, list.dump()));
  const std::string cmd = std::string("python3 '") + SKIFF_MAKE_ZIP + "' '" + spec + "' '" + out.string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// The archive's bytes; `dir` receives the archive file `file`.
inline std::string MakeArchive(ZipWriter w, const std::vector<ZipEntrySpec>& entries, const std::filesystem::path& dir,
                               const std::string& file = "package.zip") {
  const auto out = dir / file;
  if (w == ZipWriter::Libzip)
    WriteWithLibzip(entries, out);
  else
    WriteWithPython(entries, out);
  auto bytes = files::ReadAll(out);
  // EXPECT rather than ASSERT, because this function returns a value; a failed read yields an
  // empty string.
  EXPECT_TRUE(bytes) << out;
  return bytes.value_or("");
}

// Everything under `root`: files with their contents, folders as "name/".
inline std::map<std::string, std::string> ReadTree(const std::filesystem::path& root) {
  std::map<std::string, std::string> out;
  // A missing root reads the same as an empty one, so a test that cares which it is must check for
  // itself.
  if (!std::filesystem::exists(root)) return out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    const std::string rel = e.path().lexically_relative(root).generic_string();
    if (e.is_directory())
      out[rel + "/"] = "";
    else
      out[rel] = files::ReadAll(e.path()).value_or("<unreadable>");
  }
  return out;
}

inline std::vector<std::string> EntryNames(const std::filesystem::path& archive) {
  std::vector<std::string> names;
  int code = 0;
  zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &code);
  if (!z) return names;
  // Raw names, with no encoding conversion, in the archive's own order.
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) names.emplace_back(zip_get_name(z, i, ZIP_FL_ENC_RAW));
  zip_discard(z);
  return names;
}

}  // namespace skiff::test
