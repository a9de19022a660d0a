// Packing rules ("key|rule" lines): any text is parsed or refused with a
// reason, and every asset path maps to no bundle or to one lower-case
// "<name>.ab".
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/Text.h"
#include "shell/assets/PackingRules.h"

using skiff::shell::PackingRules;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  PackingRules::Table rules;
  std::string why;
  if (!PackingRules::Parse(text, "rules.txt", rules, &why)) {
    if (why.rfind("rules.txt: line ", 0) != 0) std::abort();
    return 0;
  }
  auto check = [&](const std::string& path) {
    const std::string name = PackingRules::BundleName(rules, path);
    if (name.empty()) return;
    if (name.size() < 3 || name.compare(name.size() - 3, 3, ".ab") != 0 || name != skiff::text::ToLower(name))
      std::abort();
  };
  // The keys themselves, and paths below them, are the paths that matter.
  for (const auto& [key, rule] : rules) {
    check(key);
    check(key + "/x.png");
    check(key + "/sub/x.y.png");
    check(key + "/sub/deeper/x");
  }
  for (const std::string& line : skiff::text::SplitLines(text)) check(line);
  check("");
  return 0;
}
