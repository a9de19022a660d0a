/*
 * Replaces files through a temporary sibling, reads files whole into a string, and joins relative
 * names to a base folder by text alone. Failures come back as return values.
 */
#include "engine/core/Files.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include <unistd.h>

namespace skiff::files {

bool WriteAtomic(const std::filesystem::path& path, std::string_view data, std::string* error) {
  namespace fs = std::filesystem;
  // Process id and counter together keep concurrent writers of one path out of each other's
  // temporary file: the third write of process 41 gets the suffix .tmp41_2.
  static std::atomic<unsigned> counter{0};
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  fs::path tmp = path;
  tmp += ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    // Flushing before the check makes a failed write of buffered data show while the old file is
    // still in place.
    out.flush();
    if (!out) {
      if (error) *error = "cannot write " + tmp.string();
      out.close();
      fs::remove(tmp, ec);
      return false;
    }
  }
  fs::rename(tmp, path, ec);
  if (ec) {
    if (error) *error = "cannot replace " + path.string() + ": " + ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

std::optional<std::string> ReadAll(const std::filesystem::path& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  // One read of the known size: large packages are read whole.
  const std::streamoff size = in.tellg();
  if (size >= 0) {
    std::string out(static_cast<size_t>(size), '\0');
    in.seekg(0);
    if (in.read(out.data(), size)) return out;
    return std::nullopt;
  }
  // The failed tellg left the stream in a failed state, in which further reads would do nothing.
  in.clear();
  in.seekg(0);
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return ss.str();
}

std::optional<std::filesystem::path> ResolveInside(const std::filesystem::path& base, std::string_view entry) {
  namespace fs = std::filesystem;
  std::string name(entry);
  for (char& c : name)
    if (c == '\\') c = '/';
  fs::path rel(name);
  if (name.empty() || rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) return std::nullopt;
  // Normalizing first lets harmless dots pass: "a/../b" becomes "b", but "a/../../b" becomes
  // "../b" and is refused.
  fs::path norm = rel.lexically_normal();
  if (norm.empty() || norm == "." || *norm.begin() == "..") return std::nullopt;
  for (const auto& part : norm)
    if (part == "..") return std::nullopt;
  return base / norm;
}

}  // namespace skiff::files
