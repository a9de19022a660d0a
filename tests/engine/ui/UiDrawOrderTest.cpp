/*
 * Builds small canvas hierarchies, steps the engine and reads from the null render backend which
 * items were drawn, in what order and with what alpha. Draw items carry the names of their scene
 * objects, so the expected order is a list of names. One test covers sorting among world objects,
 * canvases and nested canvases; the other covers how group alpha combines on the way down. Both
 * then change the hierarchy and step again, because the backend shows a change only after a new
 * frame.
 */
#include <memory>

#include "engine/core/Application.h"
#include "engine/core/Template.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

class UiDrawOrderTest : public test::EngineTest {
 protected:
  static Canvas* MakeCanvas(const std::string& name, Transform* parent, int order, bool override = false) {
    SceneObject* o = SceneObject::Create(name, parent, true);
    auto* c = o->AddComponent<Canvas>();
    c->sortingOrder = order;
    c->overrideSorting = override;
    return c;
  }
  static Image* MakeImage(const std::string& name, Transform* parent) {
    return SceneObject::Create(name, parent, true)->AddComponent<Image>();
  }
  NullRenderBackend& Backend() { return *Engine::Instance()->System<RenderSystem>().nullBackend(); }
};

TEST_F(UiDrawOrderTest, CanvasesDrawByOrderThenHierarchyAfterTheWorld) {
  // The locals own the texture and the sprite, and outlive the Step calls that draw them; the
  // users are handed raw pointers.
  auto tex = std::make_unique<Texture>(100, 100);
  auto sprite = std::make_unique<Sprite>(tex.get());
  // B is created before A but has the higher order, so creation order alone cannot give the
  // expected result.
  Canvas* b = MakeCanvas("B", nullptr, 1);
  MakeImage("B1", b->transform());
  Canvas* a = MakeCanvas("A", nullptr, 0);
  MakeImage("A1", a->transform());
  Canvas* n = MakeCanvas("N", a->transform(), 9);  // no override: draws at A's order
  MakeImage("N1", n->transform());
  Canvas* o = MakeCanvas("O", a->transform(), 2, true);
  MakeImage("O1", o->transform());
  MakeImage("A2", a->transform());
  Canvas* w = MakeCanvas("W", nullptr, 10);
  w->renderMode = RenderMode::WorldSpace;
  MakeImage("W1", w->transform());
  SceneObject* world = SceneObject::Create("World");
  world->AddComponent<SpriteRenderer>()->sprite = sprite.get();
  Step();
  // World space comes first, even W at order 10. On the screen follow A's graphics and N1 at order
  // 0, B1 at 1 and O1 at 2. N's own 9 has no effect.
  EXPECT_EQ(Backend().drawOrder(), (std::vector<std::string>{"World", "W1", "A1", "N1", "A2", "B1", "O1"}));
  EXPECT_EQ(Backend().Find("N1")->sortingOrder, 0);
  EXPECT_EQ(Backend().Find("O1")->sortingOrder, 2);
  EXPECT_EQ(Backend().Find("W1")->space, DrawSpace::World);
  EXPECT_EQ(Backend().Find("A1")->space, DrawSpace::Screen);

  // Raising A above B moves all of A but the overriding canvas with it.
  a->sortingOrder = 1;
  Step();
  // A and B now share order 1, and B comes first in the hierarchy. O1 keeps its own order 2.
  EXPECT_EQ(Backend().drawOrder(), (std::vector<std::string>{"World", "W1", "B1", "A1", "N1", "A2", "O1"}));
  // A disabled nested canvas hands its graphics to its parent.
  o->setEnabled(false);
  n->gameObject()->SetActive(false);
  Step();
  // O1 has lost its order 2 and takes its place in A's hierarchy, between A1 and A2. N1 is gone
  // because its object is inactive.
  EXPECT_EQ(Backend().drawOrder(), (std::vector<std::string>{"World", "W1", "B1", "A1", "O1", "A2"}));
}

TEST_F(UiDrawOrderTest, GroupAlphaMultipliesDownTheHierarchy) {
  // Root (0.5) holds Panel (0.5) and Faded (4); Panel holds Icon, an image with colour alpha 0.8,
  // and Own, which ignores the groups above it.
  nlohmann::json node = {
      {"name", "Root"},
      {"components",
       {{{"component", "RectTransform"}}, {{"component", "Canvas"}}, {{"component", "CanvasGroup"}, {"alpha", 0.5}}}},
      {"children",
       {{{"name", "Panel"},
         {"components", {{{"component", "RectTransform"}}, {{"component", "CanvasGroup"}, {"alpha", 0.5}}}},
         {"children",
          {{{"name", "Icon"},
            {"components",
             {{{"component", "RectTransform"}, {"anchoredPosition", {10, 20}}, {"sizeDelta", {30, 40}}},
              {{"component", "Image"}, {"color", {1, 1, 1, 0.8}}}}}},
           {{"name", "Own"},
            {"components",
             {{{"component", "RectTransform"}},
              {{"component", "CanvasGroup"}, {"alpha", 0.5}, {"ignoreParentGroups", true}},
              {{"component", "Image"}}}}}}}},
        {{"name", "Faded"},
         {"components",
          {{{"component", "RectTransform"}},
           {{"component", "CanvasGroup"}, {"alpha", 4}},
           {{"component", "Image"}}}}}}}};
  SceneObject* root = InstantiateTemplate(node);
  ASSERT_NE(root, nullptr);
  Step();
  const DrawItem* icon = Backend().Find("Icon");
  ASSERT_NE(icon, nullptr);
  // Both groups and the image's colour multiply: 0.5 * 0.5 * 0.8 = 0.2. The item's colour still
  // has its plain 0.8, so alpha already includes it.
  EXPECT_FLOAT_EQ(icon->alpha, 0.5f * 0.5f * 0.8f);
  EXPECT_FLOAT_EQ(icon->color.a, 0.8f);
  // Only Own's group counts; with its parents it would be 0.125.
  EXPECT_FLOAT_EQ(Backend().Find("Own")->alpha, 0.5f);
  EXPECT_FLOAT_EQ(Backend().Find("Faded")->alpha, 0.5f);  // its own alpha is clamped to 1
  // The icon sits 10,20 off the screen centre (720x1280, scale 1).
  EXPECT_EQ(icon->rect, Rect(360 + 10 - 15, 640 + 20 - 20, 30, 40));

  root->GetComponent<CanvasGroup>()->setEnabled(false);
  Step();
  // A disabled group drops out of the product, leaving Panel's 0.5 and the colour's 0.8, which is
  // 0.4.
  EXPECT_FLOAT_EQ(Backend().Find("Icon")->alpha, 0.5f * 0.8f);
}

}  // namespace
}  // namespace skiff
