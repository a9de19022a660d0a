/*
 * Turns rule text into a table and applies that table to asset paths. Parse reads one key and one
 * number per line and stops at the first bad line. BundleName tries the first two path parts as
 * the key, then the first part alone when that gives no usable rule. Only the finished name is
 * lower-cased, so the case of the path still matters for finding its rule.
 */
#include "shell/assets/PackingRules.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "engine/core/Text.h"

namespace skiff::shell {
namespace {

std::string Underscored(std::string s) {
  std::replace(s.begin(), s.end(), '/', '_');
  return s;
}

// All folders and the file name up to the first ".", slashes as "_".
std::string WholeStem(const std::string& path) { return Underscored(path.substr(0, path.find('.'))); }

// A missing key and a rule outside 1 to 4 both give 0, which sends BundleName on to the shorter
// key.
int RuleOf(const PackingRules::Table& rules, const std::string& key) {
  auto it = rules.find(key);
  if (it == rules.end() || it->second < 1 || it->second > 4) return 0;
  return it->second;
}

}  // namespace

// Entries are added as they are read, so after a failure the table keeps the lines before the bad
// one.
bool PackingRules::Parse(const std::string& text, const std::string& source, Table& out, std::string* why) {
  const std::vector<std::string> lines = text::SplitLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const std::string where = source + ": line " + std::to_string(i + 1);
    const size_t bar = line.find('|');
    if (bar == std::string::npos) {
      *why = where + " without '|': " + line;
      return false;
    }
    const std::string key = line.substr(0, bar);
    const std::string number = line.substr(bar + 1);
    int32_t rule = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), rule);
    // The rest of the line must be one number that fits 32 bits: 2x, an empty rule and an overflow
    // all fail.
    if (number.empty() || ec != std::errc() || end != number.data() + number.size()) {
      *why = where + ": rule is not a number: " + line;
      return false;
    }
    if (!out.emplace(key, rule).second) {
      *why = where + ": repeated key: " + key;
      return false;
    }
  }
  return true;
}

std::string PackingRules::BundleName(const Table& rules, const std::string& path) {
  const std::vector<std::string> parts = text::Split(path, '/');
  std::string built;
  int rule = 0;
  if (parts.size() > 2) {
    const std::string key = parts[0] + "/" + parts[1];
    rule = RuleOf(rules, key);
    if (rule == 1 || rule == 4) {
      built = Underscored(key);
    } else if (rule == 2) {
      built = WholeStem(path);
    } else if (rule == 3) {
      // Rule 3 splits one folder deeper where there is one: ui/main/bg.png gives ui_main,
      // ui/main/icons/a.png gives ui_main_icons.
      built = parts.size() == 3 ? Underscored(key) : Underscored(key) + "_" + parts[2];
    }
  }
  if (rule == 0) {
    rule = RuleOf(rules, parts[0]);
    if (rule == 1 || rule == 4) {
      built = parts[0];
    } else if (rule == 2) {
      built = WholeStem(path);
    } else if (rule == 3 && parts.size() >= 2) {
      built = parts[0] + "_" + parts[1];
    } else {
      // Reached for rule 0, and for rule 3 when the path has a single part.
      return {};
    }
  }
  return text::ToLower(built) + ".ab";
}

}  // namespace skiff::shell
