/*
 * Parses text into the shared map dict and looks values up in it. Set empties the map before it
 * walks the lines, so no pair of an earlier text survives.
 */
#include "shell/core/Config.h"

#include <cctype>
#include <vector>

namespace skiff::shell {
namespace {
std::string_view Trim(std::string_view s) {
  // isspace is undefined for most negative values, hence the cast of a possibly signed char.
  auto ws = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!s.empty() && ws(s.front())) s.remove_prefix(1);
  while (!s.empty() && ws(s.back())) s.remove_suffix(1);
  return s;
}
}  // namespace

SKIFF_DEFINE_STATIC_CLASS(Config) {
  t.describe("The key/value pairs of the server's configuration.");
  t.staticMethod("Set", &Config::Set, "Replaces every pair with those of the text (lines of key \"#\" value).")
      .params("data");
  t.staticMethod(
       "Get", +[](const std::string& key) { return Config::Get(key); },
       "The value of the key; the default (\"\") when there is none.")
      .params("key");
  t.staticMethod(
       "Get", +[](const std::string& key, const std::string& def) { return Config::Get(key, def); })
      .params("key", "def");
}

void Config::Set(std::string_view data) {
  dict.clear();
  size_t start = 0;
  // The bound is inclusive: the last line sets start to data.size() + 1, which ends the loop, and
  // an empty text passes once with an empty line.
  while (start <= data.size()) {
    size_t end = data.find('\n', start);
    if (end == std::string_view::npos) end = data.size();
    std::string line;
    for (char c : data.substr(start, end - start))
      if (c != ' ') line += c;
    std::string_view t = Trim(line);
    // For " name # a b#c" the line is now "name#ab#c", which stores "ab" under "name".
    if (auto hash = t.find('#'); hash != std::string_view::npos) {
      std::string_view value = t.substr(hash + 1);
      value = value.substr(0, value.find('#'));
      // Keys are unique within one file; a repeat keeps the first value.
      dict.emplace(std::string(t.substr(0, hash)), std::string(value));
    }
    start = end + 1;
  }
}

std::string Config::Get(const std::string& key) { return Get(key, ""); }

// A key stored with an empty value returns that empty value, not def.
std::string Config::Get(const std::string& key, const std::string& def) {
  auto it = dict.find(key);
  return it == dict.end() ? def : it->second;
}

}  // namespace skiff::shell
