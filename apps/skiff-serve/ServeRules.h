#pragma once
// What skiff-serve answers for a request: the file a path names inside the
// served folder, and the part of it a Range header asks for.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace skiff::serve {

class ServeRules {
 public:
  // The file a (decoded) request path names, or nothing when it is outside
  // `root` (by name or through a link) or not a regular file. `root` is
  // canonical.
  static std::optional<std::filesystem::path> Locate(const std::filesystem::path& root, const std::string& path);

  struct Range {
    enum class Kind { Whole, Part, Unsatisfiable } kind = Kind::Whole;
    uint64_t start = 0, length = 0;
  };
  // A Range header's meaning for a file of `size` bytes. Only a single
  // "bytes=" range is answered in part; an absent, malformed or multiple
  // range gets the whole file, as HTTP allows.
  static Range ParseRange(std::string_view header, uint64_t size);
};

}  // namespace skiff::serve
