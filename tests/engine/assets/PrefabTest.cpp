/*
 * Checks how a prefab's JSON becomes a template object and then scene copies. The first test goes
 * through a real bundle on disk, so the Image's sprite reference is resolved by asset name among
 * loaded bundles. The other two build a Prefab straight from JSON, to see what an unresolvable
 * reference and a malformed node do.
 */
#include "engine/assets/Prefab.h"

#include "engine/assets/AssetBundle.h"
#include "engine/assets/Sprite.h"
#include "engine/core/Template.h"
#include "engine/ui/Image.h"
#include "tests/engine/assets/UiBundle.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

class PrefabTest : public test::EngineTest {};

TEST_F(PrefabTest, TemplateSpriteFieldsResolveToTheLoadedAtlasSprite) {
  test::WriteUiBundle(mDir.path() / "ui_main.ab");
  auto b = AssetBundle::LoadFromFile(mDir.path() / "ui_main.ab");
  ASSERT_TRUE(b);
  auto* prefab = b->LoadAsset<Prefab>("assets/ui/main/panel.prefab");
  ASSERT_TRUE(prefab);
  SceneObject* t = prefab->templateObject();
  ASSERT_TRUE(t);
  EXPECT_EQ(t->space(), ObjectSpace::Template);
  EXPECT_EQ(prefab->templateObject(), t) << "built once";
  Sprite* cancel = b->LoadAsset<Sprite>("assets/ui/main/atlas.png/cancel");
  ASSERT_TRUE(t->GetComponent<Image>());
  // Compares pointers: the field must hold the very object LoadAsset returns for that name, not a
  // second sprite with equal values.
  EXPECT_EQ(t->GetComponent<Image>()->sprite.get(), cancel);

  SceneObject* copy = prefab->Instantiate();
  ASSERT_TRUE(copy);
  EXPECT_NE(copy, t);
  EXPECT_EQ(copy->space(), ObjectSpace::Scene);
  EXPECT_EQ(copy->name(), "Panel");
  EXPECT_EQ(copy->GetComponent<Image>()->sprite.get(), cancel);
  // The free Instantiate is given the template itself and must carry the resolved sprite over just
  // as the prefab's own method does.
  SceneObject* viaInstantiate = Instantiate(*t);
  EXPECT_EQ(viaInstantiate->GetComponent<Image>()->sprite.get(), cancel);
}

TEST_F(PrefabTest, AnAssetNoLoadedBundleHasLeavesTheFieldEmpty) {
  Prefab prefab(nlohmann::json::parse(test::PANEL_PREFAB));
  prefab.setName("loose");
  SceneObject* t = prefab.templateObject();
  ASSERT_TRUE(t);
  // A missing asset costs only the field: the object and its Image are still built, and the log
  // names the asset.
  EXPECT_FALSE(t->GetComponent<Image>()->sprite);
  EXPECT_TRUE(mConsole->Contains("No loaded bundle has asset assets/ui/main/atlas.png/cancel"));
}

TEST_F(PrefabTest, AMalformedTemplateIsReportedOnce) {
  Prefab prefab(nlohmann::json{{"name", "Bad"}, {"components", 5}});
  prefab.setName("bad.prefab");
  EXPECT_EQ(prefab.templateObject(), nullptr);
  // This second request fails as well but must not log again, which the count of 1 below proves.
  EXPECT_EQ(prefab.Instantiate(), nullptr);
  EXPECT_EQ(mConsole->Count("Prefab bad.prefab is malformed: bad.prefab: \"components\" of Bad must be an array"), 1);
}

}  // namespace
}  // namespace skiff
