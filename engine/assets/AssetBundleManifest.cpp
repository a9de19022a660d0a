/*
 * Parses a bundle dependency list from JSON and answers queries over it. FromJson builds the
 * entries and their name index together and rejects malformed input as a whole, and no later
 * method here changes them. The queries find entries by name through Find, and GetAllDependencies
 * walks the graph with its own stack. A dependency name needs no entry of its own: parsing accepts
 * it, and queries treat it as a bundle that needs nothing.
 */
#include "engine/assets/AssetBundleManifest.h"

#include <algorithm>
#include <string_view>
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
  for (const auto& b : j["bundles"]) {
    if (!b.is_object() || !b.contains("name") || !b["name"].is_string())
      return fail("every bundle needs a string \"name\"");
    Entry e{b["name"].get<std::string>(), {}};
    // The size before the push_back below is the place this entry will get, so the index matches
    // mBundles. emplace leaves an existing name alone and reports false, which is how duplicates
    // are caught.
    if (!m->mIndex.emplace(e.name, m->mBundles.size()).second) return fail("bundle " + e.name + " is listed twice");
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
  auto it = mIndex.find(bundle);
  // Null for an unknown name, which both dependency queries accept.
  return it == mIndex.end() ? nullptr : &mBundles[it->second];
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

// With A needing B and C, and B needing C, the walk enters A, B, C, emits C, then B, then skips C
// as done: the result is C, B.
std::vector<std::string> AssetBundleManifest::GetAllDependencies(const std::string& bundle) const {
  std::vector<std::string> out;
  std::unordered_set<std::string> done;
  // The bundles being visited, root first, each with the next dependency to
  // look at. A loop rather than recursion: a long chain from outside must
  // not exhaust the stack.
  struct Visit {
    // Points at the caller's argument or at a string in mBundles; both outlive the walk, so the
    // views in onPath stay valid too.
    const std::string* name;
    const Entry* entry;
    size_t next = 0;
  };
  std::vector<Visit> path;
  std::unordered_set<std::string_view> onPath;
  auto enter = [&](const std::string& name) {
    path.push_back({&name, Find(name)});
    onPath.insert(name);
  };
  enter(bundle);
  while (!path.empty()) {
    Visit& v = path.back();
    if (v.entry && v.next < v.entry->dependencies.size()) {
      // Advanced before descending, so the walk resumes at the following dependency when it comes
      // back to this bundle.
      const std::string& d = v.entry->dependencies[v.next++];
      // A bundle still on the path closes a cycle; the edge is skipped and the walk goes on. If A
      // needs B and B needs A, the log shows A -> B -> A, broken at B -> A, and the result for A
      // is B.
      if (onPath.count(d)) {
        std::string cycle;
        bool in = false;
        for (const Visit& p : path)
          if (in || (in = *p.name == d)) cycle += *p.name + " -> ";
        Console::Warning("Dependency cycle " + cycle + d + " broken at " + *v.name + " -> " + d);
      } else if (!done.count(d)) {
        // May reallocate path and leave v dangling, so v must not be used after this.
        enter(d);
      }
      continue;
    }
    // Refers to the string itself, not to the Visit, so it survives the pop_back.
    const std::string& name = *v.name;
    onPath.erase(name);
    path.pop_back();
    if (path.empty()) break;  // the root itself is not its own dependency
    done.insert(name);
    out.push_back(name);
  }
  return out;
}

}  // namespace skiff
