#pragma once
// The key/value pairs of the server's config.txt: lines of key "#" value.
#include <map>
#include <string>
#include <string_view>

#include "engine/core/TypeRegistry.h"

namespace skiff::shell {

class Config {
  SKIFF_STATIC_CLASS(Config)

 public:
  static inline std::map<std::string, std::string> dict;

  // Replaces the whole map with the pairs of `data`. Spaces are removed
  // wherever they stand, other white space is trimmed at both ends, and a
  // line without "#" is ignored; text after a second "#" is dropped.
  static void Set(std::string_view data);
  static std::string Get(const std::string& key);
  static std::string Get(const std::string& key, const std::string& def);
};

}  // namespace skiff::shell
