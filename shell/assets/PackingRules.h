#pragma once
// The packing rules that map asset paths to bundle names ("key|rule" lines of
// assetconfig.ab). Shared by the asset manager and the content packer, so a
// bundle is always looked up under the name it was built with.
#include <cstdint>
#include <map>
#include <string>

namespace skiff::shell {

class PackingRules {
 public:
  using Table = std::map<std::string, int32_t>;

  // Parses "key|rule" lines separated by LF (a CR before the LF and one final
  // LF are tolerated). False with `why` ("<source>: line N ...") on a line
  // without "|", a rule that is not a number or a repeated key.
  static bool Parse(const std::string& text, const std::string& source, Table& out, std::string* why);

  // The bundle name of `path` ("ui/main/bg.png" -> "ui_main.ab"), empty when
  // no rule covers it. Rule keys match case-sensitively; rules outside 1 to
  // 4 name nothing.
  static std::string BundleName(const Table& rules, const std::string& path);
};

}  // namespace skiff::shell
