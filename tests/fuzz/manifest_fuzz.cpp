// Manifests: any text decodes; every name has a digest, once, and a size
// only where its line gives one.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <unordered_set>

#include "shell/update/GameManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  skiff::shell::VersionManifest m;
  skiff::shell::GameManager::DecodeVersionFile(std::string_view(reinterpret_cast<const char*>(data), size), m);
  std::unordered_set<std::string> seen;
  for (const auto& n : m.names) {
    if (!seen.insert(n).second || !m.dict.count(n)) std::abort();
    if (n.find('\n') != std::string::npos || n.find('|') != std::string::npos) std::abort();
  }
  if (seen.size() != m.dict.size()) std::abort();
  for (const auto& [name, bytes] : m.size)
    if (!seen.count(name)) std::abort();
  return 0;
}
