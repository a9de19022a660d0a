#pragma once
// The rule for a file name in an update manifest, shared by the packer that
// writes manifests and the client that reads them: names are '/'-separated
// relative paths; spaces, '#', '%' and non-ASCII bytes are fine (they are
// escaped in request URLs), but a few bytes and segments are not.
#include <string>
#include <string_view>

namespace skiff::shell {

class ManifestName {
 public:
  // Why `name` cannot name a file ("holds a control byte", ...), or empty
  // when it can. Control bytes (NUL and DEL too) break logs and file
  // systems; a backslash is a separator on some of them; "." and ".."
  // segments give one file several names or leave the folder.
  // ".partial" as the first segment is refused too: unfinished downloads
  // and unpacked entries wait there, so no name may point into it.
  static std::string Problem(std::string_view name);
  static constexpr const char* PARTIAL_DIR = ".partial";
};

}  // namespace skiff::shell
