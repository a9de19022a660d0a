#pragma once
// A decoded "version.txt" or "xversion.txt": lines of name "|" MD5 "|" size.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace skiff::shell {

struct VersionManifest {
  std::vector<std::string> names;  // in line order
  std::unordered_map<std::string, std::string> dict;
  std::unordered_map<std::string, uint64_t> size;

  bool Has(const std::string& name, const std::string& digest) const {
    auto it = dict.find(name);
    return it != dict.end() && it->second == digest;
  }
  uint64_t SizeOf(const std::string& name) const { return GivenSize(name).value_or(0); }
  // The size the manifest line gives, if it gives one.
  std::optional<uint64_t> GivenSize(const std::string& name) const {
    auto it = size.find(name);
    if (it == size.end()) return std::nullopt;
    return it->second;
  }
};

}  // namespace skiff::shell
