// Package unpacking: archives built from the input (names with "..", "\",
// ".partial", duplicates and colliding spellings; sizes; store or deflate;
// damaged data) unpack into a scratch folder. Nothing may be written outside
// the target, and every file under a real name is some entry's bytes whole
// (the last entry for that file when the unpacking succeeded); no scratch
// files stay behind.
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "shell/update/Zip.h"

namespace fs = std::filesystem;

namespace {

struct Input {
  const uint8_t* p;
  size_t n;
  uint8_t Byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
};

const char* const PARTS[] = {"a", "b", "dup", "x.bin", "..", ".", ".partial", "", "c:", "A", "d/e", "\\", "y"};

std::string Name(Input& in) {
  std::string name;
  const int parts = 1 + in.Byte() % 4;
  for (int i = 0; i < parts; ++i) {
    if (i) name += in.Byte() % 2 ? "/" : "\\";
    name += PARTS[in.Byte() % (sizeof(PARTS) / sizeof(PARTS[0]))];
  }
  if (in.Byte() % 8 == 0) name += "/";  // a folder entry
  return name;
}

std::string Data(Input& in) {
  const size_t len = (size_t{in.Byte()} << 8 | in.Byte()) * (1 + in.Byte() % 8) % (size_t{1} << 19);
  const uint8_t seed = in.Byte();
  std::string d(len, '\0');
  for (size_t i = 0; i < len; ++i) d[i] = static_cast<char>((seed + i * 7 + (i >> 9)) % 251);
  return d;
}

const fs::path& Root() {
  static const fs::path root = [] {
    char tmpl[] = "/tmp/unzip_fuzz.XXXXXX";
    if (!::mkdtemp(tmpl)) std::abort();
    return fs::path(tmpl);
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace skiff;
  Input in{data, size};
  const fs::path root = Root(), archive = root / "in.zip", box = root / "box", out = box / "out";
  std::error_code ec;
  fs::remove_all(box, ec);
  fs::remove(archive, ec);
  fs::create_directories(out);

  // Build the archive; data by entry index.
  std::map<zip_uint64_t, std::string> contents;
  {
    int code = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z) std::abort();
    const int count = in.Byte() % 24;
    std::vector<std::string> keep;  // libzip reads the buffers at close
    keep.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      const std::string name = Name(in);
      if (name.empty()) continue;
      if (name.back() == '/') {
        zip_dir_add(z, name.c_str(), 0);
        continue;
      }
      keep.push_back(Data(in));
      const uint8_t method = in.Byte();
      zip_source_t* src = zip_source_buffer(z, keep.back().data(), keep.back().size(), 0);
      if (!src) std::abort();
      const zip_int64_t index = zip_file_add(z, name.c_str(), src, 0);
      if (index < 0) {
        zip_source_free(src);  // an exact duplicate name
        continue;
      }
      zip_set_file_compression(z, static_cast<zip_uint64_t>(index), method % 2 ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                               method % 10);
      contents[static_cast<zip_uint64_t>(index)] = keep.back();
    }
    if (zip_close(z) != 0) std::abort();
  }
  std::string bytes = files::ReadAll(archive.string()).value_or("");
  // Damage: flip a byte of one stored entry's data (found verbatim, once).
  const uint8_t damage = in.Byte();
  if (damage % 3 == 0 && !contents.empty()) {
    auto it = contents.begin();
    std::advance(it, damage % contents.size());
    const std::string& d = it->second;
    const size_t at = d.size() >= 8 ? bytes.find(d) : std::string::npos;
    if (at != std::string::npos && bytes.find(d, at + 1) == std::string::npos) bytes[at + d.size() / 2] ^= 0x5a;
  }

  bool ok = true;
  try {
    skiff::shell::Zip::UnZipDirectory(std::string_view(bytes), out.string(), nullptr, 1 + in.Byte() * 16);
  } catch (const std::runtime_error&) {
    ok = false;
  }

  // The entries as the reader sees them, up to the end mark: target -> the
  // data of every entry for it, in archive order.
  std::map<fs::path, std::vector<std::string>> expected;
  {
    int code = 0;
    // libzip writes no file for an archive without entries.
    zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &code);
    for (zip_int64_t i = 0; z && i < zip_get_num_entries(z, 0); ++i) {
      zip_stat_t st;
      if (zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st) != 0) std::abort();
      std::string name = st.name;
      for (char& c : name)
        if (c == '\\') c = '/';
      if (name.empty() || name.back() == '/') continue;
      if (st.comp_size == 0) break;
      if (auto t = files::ResolveInside(out, name); t && contents.count(static_cast<zip_uint64_t>(i)))
        expected[*t].push_back(contents[static_cast<zip_uint64_t>(i)]);
    }
    if (z) zip_discard(z);
  }

  // Nothing beside the target, no scratch files left.
  for (const auto& e : fs::directory_iterator(box))
    if (e.path() != out) std::abort();
  if (fs::exists(out / ".partial")) std::abort();
  for (const auto& e : fs::recursive_directory_iterator(out)) {
    if (e.is_symlink()) std::abort();
    if (!e.is_regular_file()) continue;
    const auto it = expected.find(e.path());
    if (it == expected.end()) std::abort();  // a file no entry names
    const std::string got = files::ReadAll(e.path().string()).value_or("<unreadable>");
    if (ok ? got != it->second.back() : std::find(it->second.begin(), it->second.end(), got) == it->second.end())
      std::abort();  // partial, mixed or not the last entry
  }
  return 0;
}
