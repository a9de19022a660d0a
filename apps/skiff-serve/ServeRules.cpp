/*
 * Turns the two client-controlled parts of a request into something that can be served: the path
 * into a regular file under the root, and the Range header into a byte span. Both work without
 * shared state, and refuse by returning nothing or a whole-file range rather than by throwing.
 */
#include "apps/skiff-serve/ServeRules.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/core/Files.h"

namespace skiff::serve {
namespace fs = std::filesystem;

std::optional<fs::path> ServeRules::Locate(const fs::path& root, const std::string& path) {
  if (path.size() < 2 || path[0] != '/') return std::nullopt;
  // A decoded %00 would cut the name short at the file system.
  if (path.find('\0') != std::string::npos) return std::nullopt;
  auto file = files::ResolveInside(root, std::string_view(path).substr(1));
  std::error_code ec;
  if (!file || !fs::is_regular_file(*file, ec)) return std::nullopt;
  // Resolves symbolic links, so a link inside the root that points elsewhere shows its real place
  // before the prefix test.
  const fs::path real = fs::canonical(*file, ec);
  if (ec) return std::nullopt;
  // Compares whole path components, not characters: a root /srv/www does not match /srv/www2/a.
  auto [r, f] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
  if (r != root.end()) return std::nullopt;
  return real;
}

namespace {
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// All of `s` as a number, or nothing.
std::optional<uint64_t> Number(std::string_view s) {
  uint64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Refuses signs, trailing characters and values that overflow 64 bits.
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}
}  // namespace

ServeRules::Range ServeRules::ParseRange(std::string_view header, uint64_t size) {
  using K = Range::Kind;
  header = Trim(header);
  if (!header.starts_with("bytes=")) return {};
  const std::string_view spec = Trim(header.substr(6));
  const size_t dash = spec.find('-');
  if (dash == std::string_view::npos || spec.find(',') != std::string_view::npos) return {};
  const std::string_view first = Trim(spec.substr(0, dash)), last = Trim(spec.substr(dash + 1));
  if (first.empty()) {
    // "-N": the last N bytes.
    const auto n = Number(last);
    if (!n) return {};
    if (*n == 0 || size == 0) return {K::Unsatisfiable};
    // "-500" on a 200-byte file gives length 200 from byte 0.
    const uint64_t length = std::min(*n, size);
    return {K::Part, size - length, length};
  }
  const auto start = Number(first);
  if (!start) return {};
  // Guards against size - 1 wrapping round for an empty file.
  uint64_t end = size == 0 ? 0 : size - 1;
  if (!last.empty()) {
    const auto e = Number(last);
    if (!e || *e < *start) return {};
    // "bytes=100-999" on 500 bytes ends at 499, a length of 400.
    end = std::min(*e, end);
  }
  if (*start >= size) return {K::Unsatisfiable};
  return {K::Part, *start, end - *start + 1};
}

}  // namespace skiff::serve
