// The script-bundle listing: any text gives names of this width's prefix,
// each once, all inside the bundle folder; nothing listed is lost silently.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_set>

#include "engine/core/Files.h"
#include "engine/core/Text.h"
#include "shell/script/LuaLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string listing(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> refused;
  const auto names = skiff::shell::LuaLoader::ListedBundles(listing, "Lua64", &refused);
  std::unordered_set<std::string> seen;
  for (const std::string& n : names) {
    if (n.rfind("lua64", 0) != 0 || !seen.insert(n).second) std::abort();
    if (n.find_first_of(std::string("\n\0", 2)) != std::string::npos || !skiff::files::ResolveInside("", n))
      std::abort();
  }
  for (const std::string& n : refused)
    if (n.rfind("lua64", 0) != 0 || seen.count(n)) std::abort();
  // Every line of the width is either listed or refused.
  for (const std::string& line : skiff::text::SplitLines(listing))
    if (line.rfind("lua64", 0) == 0 && !seen.count(line) &&
        std::find(refused.begin(), refused.end(), line) == refused.end())
      std::abort();
  return 0;
}
