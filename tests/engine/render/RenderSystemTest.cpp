/*
 * Checks which sprites are drawn, in what order and with what geometry, by reading the draw list
 * the null backend records each frame. The fixture shares one texture and one sprite among the
 * renderers it makes, so tests vary only layer, order, position and parent. Sorting goes by layer,
 * then order, then distance with the farther first, then place in the hierarchy. Each test sets up
 * its scene, steps the engine and looks at the list of that last frame.
 */
#include "engine/render/RenderSystem.h"

#include <memory>

#include "engine/core/Template.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

class RenderSystemTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    texture = std::make_unique<Texture>(256, 128);
    // The sprite uses 200x100 of the 256x128 texture, so its texture coordinates end short of 1
    // and a mistake in them would show.
    sprite = std::make_unique<Sprite>(texture.get(), Rect{0, 0, 200, 100});
  }

  SpriteRenderer* MakeSprite(const std::string& name, const std::string& layer, int order, Vector3 pos = {}) {
    SceneObject* o = SceneObject::Create(name);
    o->transform()->setPosition(pos);
    auto* r = o->AddComponent<SpriteRenderer>();
    r->sprite = sprite.get();
    r->sortingLayerName = layer;
    r->sortingOrder = order;
    return r;
  }

  // Dereferences the pointer without a check, so it is for use while the null backend is the one
  // installed.
  NullRenderBackend& Backend() { return *Engine::Instance()->System<RenderSystem>().nullBackend(); }

  // Declared before the sprite and so destroyed after it, since the sprite is built on this
  // texture.
  std::unique_ptr<Texture> texture;
  std::unique_ptr<Sprite> sprite;
};

TEST_F(RenderSystemTest, DrawsByLayerThenOrderThenDistance) {
  // Listed from back to front; a layer's place in the list is its sorting number, so Foreground is
  // 2.
  Engine::Instance()->System<RenderSystem>().SetSortingLayers({"Background", "Default", "Foreground"});
  MakeSprite("front", "Foreground", -5);
  MakeSprite("mid-2", "Default", 2);
  MakeSprite("far-0", "Default", 0, {0, 0, 5});
  MakeSprite("near-0", "Default", 0, {0, 0, 1});
  // An unknown layer is treated as Default: with order 1 it falls between the sprites of order 0
  // and 2.
  MakeSprite("unknown-layer", "NoSuchLayer", 1);
  MakeSprite("back", "Background", 100);
  SpriteRenderer* off = MakeSprite("disabled", "Default", 0);
  off->setEnabled(false);
  SpriteRenderer* empty = MakeSprite("no-sprite", "Default", 0);
  empty->sprite.reset();
  Step();
  // The layer outweighs the order: "back" has order 100 and is still first, "front" has -5 and is
  // still last. At order 0, z 5 comes before z 1. The disabled renderer and the one without a
  // sprite leave no entry.
  EXPECT_EQ(Backend().drawOrder(),
            (std::vector<std::string>{"back", "far-0", "near-0", "unknown-layer", "mid-2", "front"}));
  const DrawItem* front = Backend().Find("front");
  ASSERT_NE(front, nullptr);
  EXPECT_EQ(front->sortingLayer, 2);
  EXPECT_EQ(front->sortingOrder, -5);
  EXPECT_EQ(front->type, "SpriteRenderer");

  off->setEnabled(true);
  Destroy(SceneObject::Find("back"));
  Step();
  EXPECT_EQ(Backend().Find("back"), nullptr);
  EXPECT_NE(Backend().Find("disabled"), nullptr);
}

TEST_F(RenderSystemTest, EqualKeysDrawInHierarchyOrder) {
  SpriteRenderer* a = MakeSprite("a", "Default", 0);
  MakeSprite("b", "Default", 0);
  SpriteRenderer* a2 = MakeSprite("a2", "Default", 0);
  SpriteRenderer* a1 = MakeSprite("a1", "Default", 0);
  a2->transform()->SetParent(a->transform());
  a1->transform()->SetParent(a->transform());
  // Puts a1 ahead of a2, so the walk through the hierarchy is a, a1, a2, b; c goes first because
  // of its lower order.
  a1->transform()->SetAsFirstSibling();
  MakeSprite("c", "Default", -1);
  Step();
  EXPECT_EQ(Backend().drawOrder(), (std::vector<std::string>{"c", "a", "a1", "a2", "b"}));
  a1->transform()->SetAsLastSibling();
  // The order is not passed on to children: a moves behind everything of order 0, while a1 and a2
  // keep their places before b.
  a->sortingOrder = 1;
  Step();
  EXPECT_EQ(Backend().drawOrder(), (std::vector<std::string>{"c", "a2", "a1", "b", "a"}));
}

TEST_F(RenderSystemTest, EqualOrdersDrawFarToNearBeforeHierarchyOrder) {
  // Walkers depth-sorted by their row (z = y / 1000) under one parent at
  // z 1: the world z decides, the lower (nearer) one on top, whatever the
  // sibling order says.
  SceneObject* chars = SceneObject::Create("chars");
  chars->transform()->setPosition({0, 0, 1});
  // With the parent at z 1 the world depths are 1.002, 1.0125 and 1.007, so the rows draw as 12.5,
  // 7, 2. The map at 0.5 is nearer than all three and comes last.
  for (auto [name, y] : {std::pair{"row-2", 2.0f}, std::pair{"row-12.5", 12.5f}, std::pair{"row-7", 7.0f}}) {
    SpriteRenderer* r = MakeSprite(name, "Default", 0);
    r->transform()->SetParent(chars->transform());
    // Set after the parenting, so that it is relative to the parent and replaces whatever the move
    // left there.
    r->transform()->setLocalPosition({0, y, y * 0.001f});
  }
  MakeSprite("front-map", "Default", 0, {0, 0, 0.5f});
  Step();
  EXPECT_EQ(Backend().drawOrder(), (std::vector<std::string>{"row-12.5", "row-7", "row-2", "front-map"}));
}

TEST_F(RenderSystemTest, SpriteDrawCoversItsWorldRect) {
  // 200x100 px at 100 px a unit is 2x1 units, centred on the pivot.
  SpriteRenderer* r = MakeSprite("s", "Default", 0, {1, 2, 0});
  r->color = {1, 0.5f, 0.25f, 0.75f};
  // This pivot puts the sprite's top-left corner at its position (1, 2). Scaled, it is 2 * 2 = 4
  // wide and 1 * 3 = 3 tall, so it covers x 1..5 and y -1..2.
  sprite->pivot = {0, 1};
  r->transform()->setLocalScale({2, 3, 1});
  Step();
  const DrawItem* d = Backend().Find("s");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->space, DrawSpace::World);
  EXPECT_NEAR(d->rect.x, 1, 1e-5);
  EXPECT_NEAR(d->rect.y, -1, 1e-5);
  EXPECT_NEAR(d->rect.width, 4, 1e-5);
  EXPECT_NEAR(d->rect.height, 3, 1e-5);
  EXPECT_EQ(d->color, r->color);
  EXPECT_FLOAT_EQ(d->alpha, 0.75f);
  EXPECT_EQ(d->texture.get(), texture.get());
  // The part of the texture the sprite takes up: 200 of 256 pixels across, and 100 of 128 down.
  EXPECT_NEAR(d->uv.width, 200.0f / 256, 1e-6);
  EXPECT_NEAR(d->uv.height, 100.0f / 128, 1e-6);
  // One quad, bottom-left corner first, flips swapping its texture corners.
  ASSERT_EQ(d->quads.size(), 4u);
  EXPECT_NEAR(d->quads[0].position.x, 1, 1e-5);
  EXPECT_NEAR(d->quads[0].position.y, -1, 1e-5);
  EXPECT_NEAR(d->quads[2].position.x, 5, 1e-5);
  EXPECT_NEAR(d->quads[2].position.y, 2, 1e-5);
  EXPECT_EQ(d->quads[0].color, r->color);
  EXPECT_EQ(d->quads[0].uv, Vector2(0, 0));
  r->flipX = true;
  r->flipY = true;
  Step();
  // Looked up again because each frame records its own list, so the item found earlier must not be
  // used any more.
  d = Backend().Find("s");
  ASSERT_EQ(d->quads.size(), 4u);
  EXPECT_NEAR(d->quads[0].uv.x, 200.0f / 256, 1e-6);
  EXPECT_NEAR(d->quads[0].uv.y, 100.0f / 128, 1e-6);
  EXPECT_NEAR(d->quads[2].uv.x, 0, 1e-6);
  // The corner has not moved: a flip swaps texture coordinates and leaves positions alone.
  EXPECT_NEAR(d->quads[0].position.x, 1, 1e-5);
}

TEST_F(RenderSystemTest, RecordsOneListPerFrameIncludingEmptyOnes) {
  NullRenderBackend& b = Backend();
  SpriteRenderer* r = MakeSprite("s", "Default", 0);
  Step(3);
  // Three frames are counted, yet the list holds one item: it is replaced each frame, not added
  // to.
  EXPECT_EQ(b.framesRendered(), 3);
  EXPECT_EQ(b.drawList().size(), 1u);
  EXPECT_EQ(b.lastFrame().screenWidth, 720);
  r->gameObject()->SetActive(false);
  Step();
  // A frame with nothing to draw still clears the list, so no sprite from the frame before
  // lingers.
  EXPECT_TRUE(b.drawList().empty());
}

TEST_F(RenderSystemTest, TemplateSetsRendererFields) {
  nlohmann::json node = {{"name", "FromTemplate"},
                         {"components",
                          {{{"component", "SpriteRenderer"},
                            {"sprite", {{"id", sprite->GetInstanceID()}}},
                            {"color", {0, 1, 0, 0.5}},
                            {"sortingOrder", 7},
                            {"sortingLayerName", "Top"}}}}};
  SceneObject* o = InstantiateTemplate(node);
  ASSERT_NE(o, nullptr);
  auto* r = o->GetComponent<SpriteRenderer>();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->sprite.get(), sprite.get());
  EXPECT_EQ(r->sortingOrder, 7);
  EXPECT_EQ(r->sortingLayerName, "Top");
  // A copy keeps the fields and draws too.
  SceneObject* copy = Instantiate(*o);
  // Renamed before the step, because the backend is searched by object name and the original is
  // drawn too.
  copy->setName("Copy");
  Step();
  const DrawItem* d = Backend().Find("Copy");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->color, Color(0, 1, 0, 0.5f));
  EXPECT_EQ(d->sortingOrder, 7);
}

}  // namespace
}  // namespace skiff
