// skiff-serve's request handling: any decoded path either names a regular
// file inside the served folder or nothing; any Range header gives a part
// inside the file or none.
#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "apps/skiff-serve/ServeRules.h"

namespace fs = std::filesystem;

namespace {
const fs::path& Root() {
  // Built on first use and kept for the whole run, so later inputs reuse the same folder; the
  // process id keeps parallel runs apart.
  static const fs::path root = [] {
    const fs::path base = fs::temp_directory_path() / ("skiff-serve-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(base / "site" / "sub");
    std::ofstream(base / "site" / "a.txt") << "a";
    std::ofstream(base / "site" / "sub" / "b.txt") << "b";
    std::ofstream(base / "secret.txt") << "secret";
    // The link leads out of site, so an answer that followed it would fail the check on the folder
    // below. A link that cannot be made is ignored.
    std::error_code ec;
    fs::create_symlink(base / "secret.txt", base / "site" / "link.txt", ec);
    return fs::canonical(base / "site");
  }();
  return root;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using skiff::serve::ServeRules;
  const std::string input(reinterpret_cast<const char*>(data), size);
  if (auto file = ServeRules::Locate(Root(), input)) {
    const std::string inside = file->string();
    // The added slash keeps a sibling such as "site2/a.txt" from counting as inside "site".
    if (inside.rfind(Root().string() + "/", 0) != 0 || !fs::is_regular_file(*file)) std::abort();
  }
  for (uint64_t fileSize : {uint64_t{0}, uint64_t{1}, uint64_t{1000}, UINT64_MAX}) {
    const ServeRules::Range r = ServeRules::ParseRange(input, fileSize);
    // The length is compared with what is left after start, because start + length could wrap for
    // UINT64_MAX. Testing start first keeps the subtraction from going below zero.
    if (r.kind == ServeRules::Range::Kind::Part &&
        (r.length == 0 || r.start >= fileSize || r.length > fileSize - r.start))
      std::abort();
  }
  return 0;
}
