/*
 * Checks how a bundle manifest answers questions about dependencies: the stored order of bundles,
 * direct dependencies, and the full list in the order in which bundles can be loaded. Most tests
 * pack a manifest into a real index bundle and load it from there, so parsing errors surface as
 * the bundle's log messages. The full list is a depth-first walk that puts a bundle after what it
 * needs and leaves out the bundle asked about.
 */
#include "engine/assets/AssetBundleManifest.h"

#include "engine/assets/AssetBundle.h"
#include "tests/engine/assets/BundleFiles.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

using Names = std::vector<std::string>;

class AssetBundleManifestTest : public test::EngineTest {
 protected:
  // index.ab holding the manifest, as the packer writes it.
  AssetBundleManifest* LoadIndex(const nlohmann::json& manifest) {
    nlohmann::json index = {
        {"name", "index"},
        {"assets", {{{"name", "AssetBundleManifest"}, {"type", "AssetBundleManifest"}, {"entry", "manifest.json"}}}}};
    test::WriteBundle(mDir.path() / "index.ab", index, {{"manifest.json", manifest.dump()}});
    mIndex = AssetBundle::LoadFromFile(mDir.path() / "index.ab");
    return mIndex ? mIndex->LoadAsset<AssetBundleManifest>("AssetBundleManifest") : nullptr;
  }
  // Owns the loaded manifest: replacing or destroying this bundle destroys the manifest that
  // LoadIndex returned.
  std::unique_ptr<AssetBundle> mIndex;
};

TEST_F(AssetBundleManifestTest, AllDependenciesComeDepthFirstBeforeTheirUsers) {
  auto* m = LoadIndex(nlohmann::json::parse(R"({"bundles": [
    {"name": "ui/main.ab", "dependencies": ["ui/common.ab", "fonts.ab"]},
    {"name": "ui/common.ab", "dependencies": ["atlas.ab"]},
    {"name": "fonts.ab", "dependencies": ["atlas.ab", "shaders.ab"]},
    {"name": "atlas.ab", "dependencies": ["shaders.ab"]},
    {"name": "shaders.ab"}]})"));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->GetAllAssetBundles(), (Names{"ui/main.ab", "ui/common.ab", "fonts.ab", "atlas.ab", "shaders.ab"}));
  EXPECT_EQ(m->GetDirectDependencies("ui/main.ab"), (Names{"ui/common.ab", "fonts.ab"}));
  EXPECT_EQ(m->GetDirectDependencies("unknown.ab"), Names{});
  // For ui/main.ab the walk goes down ui/common.ab, atlas.ab, shaders.ab and lists them on the way
  // back. Then fonts.ab is added alone, since both its dependencies are already listed.
  const std::pair<const char*, Names> cases[] = {
      {"ui/main.ab", {"shaders.ab", "atlas.ab", "ui/common.ab", "fonts.ab"}},
      {"fonts.ab", {"shaders.ab", "atlas.ab"}},
      {"atlas.ab", {"shaders.ab"}},
      {"shaders.ab", {}},
      {"unknown.ab", {}},
  };
  for (const auto& [bundle, expected] : cases) EXPECT_EQ(m->GetAllDependencies(bundle), expected) << bundle;
  // Asking about an unknown bundle gives an empty list without a log line.
  EXPECT_TRUE(mConsole->lines().empty());
}

TEST_F(AssetBundleManifestTest, ACycleIsBrokenWhereItClosesAndLogged) {
  auto* m = LoadIndex(nlohmann::json::parse(R"({"bundles": [
    {"name": "a.ab", "dependencies": ["b.ab"]},
    {"name": "b.ab", "dependencies": ["c.ab", "d.ab"]},
    {"name": "c.ab", "dependencies": ["a.ab"]},
    {"name": "d.ab", "dependencies": ["d.ab"]}]})"));
  ASSERT_TRUE(m);
  // From a.ab the walk reaches b.ab, then c.ab, whose link back to a.ab is dropped, so c.ab comes
  // first. The self-link of d.ab is dropped likewise, and b.ab follows its two dependencies.
  EXPECT_EQ(m->GetAllDependencies("a.ab"), (Names{"c.ab", "d.ab", "b.ab"}));
  EXPECT_TRUE(mConsole->Contains("Dependency cycle a.ab -> b.ab -> c.ab -> a.ab broken at c.ab -> a.ab"));
  EXPECT_TRUE(mConsole->Contains("Dependency cycle d.ab -> d.ab broken at d.ab -> d.ab"));
  // Where the cycle is cut depends on the start: from c.ab the link b.ab -> c.ab closes it, so
  // a.ab is now listed, last.
  EXPECT_EQ(m->GetAllDependencies("c.ab"), (Names{"d.ab", "b.ab", "a.ab"}));
}

TEST_F(AssetBundleManifestTest, ALongChainResolvesWithoutExhaustingTheStack) {
  // A chain no game has, as hostile content could send it.
  const int n = 50000;
  nlohmann::json bundles = nlohmann::json::array();
  for (int i = 0; i < n; ++i) {
    nlohmann::json b = {{"name", std::to_string(i) + ".ab"}};
    // Each bundle needs the next one, and the last needs none, so the walk goes 49999 links deep.
    if (i + 1 < n) b["dependencies"] = {std::to_string(i + 1) + ".ab"};
    bundles.push_back(std::move(b));
  }
  auto m = AssetBundleManifest::FromJson({{"bundles", std::move(bundles)}});
  ASSERT_TRUE(m);
  const Names all = m->GetAllDependencies("0.ab");
  // The deepest bundle comes first and the direct dependency last; 0.ab itself is not counted.
  ASSERT_EQ(all.size(), size_t(n - 1));
  EXPECT_EQ(all.front(), std::to_string(n - 1) + ".ab");
  EXPECT_EQ(all.back(), "1.ab");
}

TEST_F(AssetBundleManifestTest, AMalformedManifestIsALoggedNull) {
  // The dependencies are a bare string here. One bad bundle entry rejects the whole manifest, and
  // the message names that bundle.
  EXPECT_EQ(LoadIndex({{"bundles", {{{"name", "a.ab"}, {"dependencies", "b.ab"}}}}}), nullptr);
  EXPECT_TRUE(mConsole->Contains(
      "Bundle index: manifest AssetBundleManifest is malformed: \"dependencies\" of a.ab must be an array"));
}

}  // namespace
}  // namespace skiff
