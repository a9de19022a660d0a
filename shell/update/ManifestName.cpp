/*
 * Looks at single bytes first and at the segments between slashes second, and returns the first
 * problem met, so a name with several faults reports one.
 */
#include "shell/update/ManifestName.h"

namespace skiff::shell {

std::string ManifestName::Problem(std::string_view name) {
  if (name.empty()) return "is empty";
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F) return "holds a control byte";
    if (c == '\\') return "holds a backslash";
  }
  for (size_t start = 0; start <= name.size();) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view segment = name.substr(start, end - start);
    if (segment == "." || segment == "..") return "has a \".\" or \"..\" segment";
    // Tested on the first segment only: "maps/.partial" passes, as its second segment starts at 5.
    if (start == 0 && segment == PARTIAL_DIR) return "lies in the folder of unfinished files (.partial)";
    start = end + 1;
  }
  return {};
}

}  // namespace skiff::shell
