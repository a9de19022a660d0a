/*
 * Draws a masked viewport with a second mask nested in its content, then checks the recorded clip
 * rects and the raycast hits against the same geometry. Place measures each rect from its parent's
 * lower-left corner, so positions add up down the hierarchy. One Step covers both halves of the
 * test, as nothing moves afterwards.
 */
#include "engine/ui/RectMask2D.h"

#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

class RectMask2DTest : public test::EngineTest {
 protected:
  // A rect with its lower-left corner at `at` in its parent's lower-left corner.
  static SceneObject* Place(const std::string& name, Transform* parent, Rect r) {
    SceneObject* o = SceneObject::Create(name, parent, true);
    // A second RectTransform must not be added where Create has already supplied one.
    RectTransform* rt = o->rectTransform() ? o->rectTransform() : o->AddComponent<RectTransform>();
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({0, 0});
    rt->setPivot({0, 0});
    rt->setAnchoredPosition(r.min());
    rt->setSizeDelta(r.size());
    return o;
  }
  NullRenderBackend& Backend() { return *Engine::Instance()->System<RenderSystem>().nullBackend(); }
};

TEST_F(RectMask2DTest, ContentIsCutToNestedViewportsAndTakesNoRaycastsOutside) {
  SceneObject* root = SceneObject::Create("Canvas", nullptr, true);
  root->AddComponent<Canvas>();
  root->AddComponent<GraphicRaycaster>();
  // The canvas fills the screen: its lower-left corner is the screen's.
  root->rectTransform()->setPivot({0, 0});
  SceneObject* view = Place("Viewport", root->transform(), {100, 100, 200, 200});
  view->AddComponent<RectMask2D>();
  // In canvas coordinates the content starts at y 100 - 150 = -50. That puts Row0 at 250 to 300,
  // Row1 at 70 to 120 and Row2 at -50 to 0, against a viewport from 100 to 300.
  SceneObject* content = Place("Content", view->transform(), {0, -150, 200, 400});
  Place("Row0", content->transform(), {0, 300, 200, 50})->AddComponent<Image>();   // inside
  Place("Row1", content->transform(), {0, 120, 200, 50})->AddComponent<Image>();   // across the bottom edge
  Place("Row2", content->transform(), {0, 0, 200, 50})->AddComponent<Image>();     // below it
  SceneObject* inner = Place("Inner", content->transform(), {150, 300, 100, 50});  // across the right edge
  inner->AddComponent<RectMask2D>();
  Place("Cell", inner->transform(), {0, 0, 100, 50})->AddComponent<Image>();
  Place("Outside", root->transform(), {0, 0, 50, 50})->AddComponent<Image>();
  Step();

  // The same offset goes into the expected clip rects and the raycast points, so both can be
  // written in canvas coordinates.
  const Vector2 origin = root->transform()->position().xy() - root->rectTransform()->rect().size() * 0.5f;
  auto screenRect = [&](Rect r) { return Rect{origin.x + r.x, origin.y + r.y, r.width, r.height}; };
  // Row2 is cut away completely and never reaches the backend. The others come in hierarchy order.
  EXPECT_EQ(Backend().drawOrder(), (std::vector<std::string>{"Row0", "Row1", "Cell", "Outside"}));
  const DrawItem* row1 = Backend().Find("Row1");
  ASSERT_NE(row1, nullptr);
  EXPECT_TRUE(row1->clipped);
  EXPECT_EQ(row1->clipRect, screenRect({100, 100, 200, 200}));
  const DrawItem* cell = Backend().Find("Cell");
  ASSERT_NE(cell, nullptr);
  // Inner spans x 250 to 350 and the viewport ends at 300, so 50 of its 100 pixels remain.
  EXPECT_EQ(cell->clipRect, screenRect({250, 250, 50, 50}));  // both masks at once
  EXPECT_FALSE(Backend().Find("Outside")->clipped);

  auto hit = [&](Vector2 p) {
    const auto hits = GraphicRaycaster::RaycastAll(origin + p);
    return hits.empty() ? std::string() : hits.front().graphic->gameObject()->name();
  };
  EXPECT_EQ(hit({150, 110}), "Row1");  // the visible part
  // Still within Row1's own rect, but below the viewport's edge at 100.
  EXPECT_EQ(hit({150, 80}), "");       // the part cut away
  // Row0 covers this point too; Cell is drawn later and so is the front hit.
  EXPECT_EQ(hit({280, 270}), "Cell");
  EXPECT_EQ(hit({320, 270}), "");
  EXPECT_EQ(hit({20, 20}), "Outside");
}

}  // namespace
}  // namespace skiff
