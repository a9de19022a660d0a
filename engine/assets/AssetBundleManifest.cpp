#include "engine/assets/AssetBundleManifest.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/Console.h"

namespace skiff {
using nlohmann::json;

SKIFF_DEFINE_TYPE(AssetBundleManifest, Object::StaticType()) {
  t.describe("The dependency manifest of a set of bundles.");
  t.method("GetAllAssetBundles", &AssetBundleManifest::GetAllAssetBundles, "Every bundle name, in stored order.");
  t.method("GetDirectDependencies", &AssetBundleManifest::GetDirectDependencies,
           "The bundles a bundle names itself, in stored order.")
      .params("bundle");
  t.method("GetAllDependencies", &AssetBundleManifest::GetAllDependencies,
           "Everything a bundle needs, directly or not, in load order.")
      .params("bundle");
}

std::unique_ptr<AssetBundleManifest> AssetBundleManifest::FromJson(const json& j, std::string* why) {
  auto fail = [why](const std::string& w) -> std::unique_ptr<AssetBundleManifest> {
    if (why) *why = w;
    return nullptr;
  };
  if (!j.is_object() || !j.contains("bundles") || !j["bundles"].is_array()) return fail("\"bundles\" must be an array");
  auto m = std::make_unique<AssetBundleManifest>();
  std::unordered_set<std::string> seen;
  for (const auto& b : j["bundles"]) {
    if (!b.is_object() || !b.contains("name") || !b["name"].is_string())
      return fail("every bundle needs a string \"name\"");
    Entry e{b["name"].get<std::string>(), {}};
    if (!seen.insert(e.name).second) return fail("bundle " + e.name + " is listed twice");
    if (b.contains("dependencies")) {
      if (!b["dependencies"].is_array()) return fail("\"dependencies\" of " + e.name + " must be an array");
      for (const auto& d : b["dependencies"]) {
        if (!d.is_string()) return fail("a dependency of " + e.name + " is not a string");
        e.dependencies.push_back(d.get<std::string>());
      }
    }
    m->mBundles.push_back(std::move(e));
  }
  return m;
}

const AssetBundleManifest::Entry* AssetBundleManifest::Find(const std::string& bundle) const {
  for (const Entry& e : mBundles)
    if (e.name == bundle) return &e;
  return nullptr;
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
  std::vector<std::string> out;
  for (const Entry& e : mBundles) out.push_back(e.name);
  return out;
}

std::vector<std::string> AssetBundleManifest::GetDirectDependencies(const std::string& bundle) const {
  const Entry* e = Find(bundle);
  return e ? e->dependencies : std::vector<std::string>{};
}

std::vector<std::string> AssetBundleManifest::GetAllDependencies(const std::string& bundle) const {
  std::vector<std::string> out;
  std::unordered_set<std::string> done;
  std::vector<std::string> path;  // the bundles being visited, root first
  // Recursion depth is bounded by the number of bundles: a bundle on the
  // path is never entered again.
  auto visit = [&](auto& self, const std::string& name) -> void {
    path.push_back(name);
    if (const Entry* e = Find(name)) {
      for (const std::string& d : e->dependencies) {
        if (std::find(path.begin(), path.end(), d) != path.end()) {
          std::string cycle;
          for (auto it = std::find(path.begin(), path.end(), d); it != path.end(); ++it) cycle += *it + " -> ";
          Console::Warning("Dependency cycle " + cycle + d + " broken at " + name + " -> " + d);
          continue;
        }
        if (done.count(d)) continue;
        self(self, d);
      }
    }
    path.pop_back();
    if (path.empty()) return;  // the root itself is not its own dependency
    done.insert(name);
    out.push_back(name);
  };
  visit(visit, bundle);
  return out;
}

}  // namespace skiff
