// The dependency manifest's JSON: any text is refused or gives, for every
// bundle, a load order that names each bundle once, never the bundle
// itself, and only bundles something depends on.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetBundleManifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto j = nlohmann::json::parse(std::string_view(reinterpret_cast<const char*>(data), size), nullptr, false);
  if (j.is_discarded()) return 0;
  std::string why;
  auto m = skiff::AssetBundleManifest::FromJson(j, &why);
  if (!m) {
    if (why.empty()) std::abort();
    return 0;
  }
  std::unordered_set<std::string> named;
  const auto all = m->GetAllAssetBundles();
  for (const auto& b : all)
    for (const auto& d : m->GetDirectDependencies(b)) named.insert(d);
  for (const auto& b : all) {
    std::unordered_set<std::string> seen;
    for (const auto& d : m->GetAllDependencies(b))
      if (d == b || !seen.insert(d).second || !named.count(d)) std::abort();
  }
  // A bundle the manifest does not know needs nothing.
  if (!m->GetAllDependencies("\x01unknown").empty()) std::abort();
  return 0;
}
