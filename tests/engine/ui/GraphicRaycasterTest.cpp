/*
 * Builds small canvas hierarchies and checks which graphics a raycast reports at a screen point,
 * and in what order. The helpers make root canvases with a scaler and raycaster, add centred
 * square images and reduce the hits to names, topmost first. The tests go from one canvas with
 * excluded graphics and a nested canvas, through canvases ranked against each other, to a canvas
 * placed in front of a camera. Points are in screen pixels but sizes are in canvas units, so the
 * expected edges depend on the scale between them.
 */
#include "engine/ui/GraphicRaycaster.h"

#include "engine/core/Application.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

class GraphicRaycasterTest : public test::EngineTest {
 protected:
  // The null parent makes this a root canvas. The scaler keeps its defaults, and the tests'
  // arithmetic relies on its 720x1280 reference.
  SceneObject* MakeCanvas(const std::string& name, int order) {
    SceneObject* o = SceneObject::Create(name, nullptr, true);
    o->AddComponent<Canvas>()->sortingOrder = order;
    o->AddComponent<CanvasScaler>();
    o->AddComponent<GraphicRaycaster>();
    return o;
  }

  // A square image of `size` canvas units centred in its parent.
  static Image* MakeImage(const std::string& name, Transform* parent, float size) {
    SceneObject* o = SceneObject::Create(name, parent, true);
    o->rectTransform()->setSizeDelta({size, size});
    return o->AddComponent<Image>();
  }

  // Keeps the order of the hits, so one comparison checks both which graphics were hit and how
  // they stack.
  static std::vector<std::string> Names(const std::vector<RaycastResult>& hits) {
    std::vector<std::string> out;
    for (const auto& h : hits) out.push_back(h.graphic->gameObject()->name());
    return out;
  }
  using Names_ = std::vector<std::string>;
};

TEST_F(GraphicRaycasterTest, ReturnsGraphicsUnderThePointTopmostFirst) {
  // 1080x1920 at reference 720x1280: one canvas unit is 1.5 pixels.
  Screen::SetResolution(1080, 1920);
  SceneObject* ui = MakeCanvas("UI", 0);
  Image* back = MakeImage("Back", ui->transform(), 0);
  // With a zero size delta, anchors stretched from 0 to 1 make Back fill the whole canvas.
  back->rectTransform()->setAnchorMin({0, 0});
  back->rectTransform()->setAnchorMax({1, 1});
  SceneObject* nested = SceneObject::Create("Nested", ui->transform(), true);
  auto* nestedCanvas = nested->AddComponent<Canvas>();
  // Order 5 lifts Popup above Front, although Front comes later in the hierarchy.
  nestedCanvas->overrideSorting = true;
  nestedCanvas->sortingOrder = 5;
  MakeImage("Popup", nested->transform(), 200);
  Image* front = MakeImage("Front", ui->transform(), 400);
  // Label, Blocked and Hidden also lie under the centre, and each is left out for its own reason:
  // no raycast target, a group that does not block, a disabled component.
  MakeImage("Label", ui->transform(), 100)->raycastTarget = false;
  SceneObject* group = SceneObject::Create("Group", ui->transform(), true);
  group->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  MakeImage("Blocked", group->transform(), 100);
  MakeImage("Hidden", ui->transform(), 100)->setEnabled(false);
  auto* raycaster = ui->GetComponent<GraphicRaycaster>();

  const Vector2 centre{540, 960};
  EXPECT_EQ(Names(raycaster->Raycast(centre)), (Names_{"Popup", "Front", "Back"}));
  // Front spans 600 px and Popup 300 px about the centre.
  EXPECT_EQ(Names(raycaster->Raycast({540 + 200, 960})), (Names_{"Front", "Back"}));
  // Front reaches 400 * 1.5 / 2 = 300 pixels from the centre, so 310 is just past its edge.
  EXPECT_EQ(Names(raycaster->Raycast({540 + 310, 960})), (Names_{"Back"}));
  EXPECT_TRUE(raycaster->Raycast({-5, -5}).empty());

  auto hits = raycaster->Raycast(centre);
  EXPECT_EQ(hits[0].sortingOrder, 5);
  EXPECT_EQ(hits[0].canvas, nestedCanvas);
  EXPECT_GT(hits[0].depth, hits[1].depth);
  EXPECT_NEAR(hits[0].worldPosition.x, 540, 1e-3);
  EXPECT_NEAR(hits[0].worldPosition.y, 960, 1e-3);

  // Order among siblings follows the hierarchy.
  front->transform()->SetAsFirstSibling();
  EXPECT_EQ(Names(raycaster->Raycast(centre)), (Names_{"Popup", "Back", "Front"}));
  // Group is a later sibling than Back and Front, so Blocked lands above both but stays below
  // Popup's order 5.
  group->GetComponent<CanvasGroup>()->blocksRaycasts = true;
  EXPECT_EQ(Names(raycaster->Raycast(centre)), (Names_{"Popup", "Blocked", "Back", "Front"}));
}

TEST_F(GraphicRaycasterTest, HigherCanvasOrdersAreOnTopAcrossCanvases) {
  SceneObject* hud = MakeCanvas("HUD", 1);
  MakeImage("HudIcon", hud->transform(), 100);
  SceneObject* ui = MakeCanvas("UI", 0);
  MakeImage("Panel", ui->transform(), 100);
  SceneObject* nested = SceneObject::Create("Nested", ui->transform(), true);
  auto* c = nested->AddComponent<Canvas>();
  c->overrideSorting = true;
  c->sortingOrder = 5;
  MakeImage("Popup", nested->transform(), 100);
  // Without override the nested canvas draws at its parent's order.
  SceneObject* plain = SceneObject::Create("Plain", ui->transform(), true);
  plain->AddComponent<Canvas>();
  MakeImage("Inline", plain->transform(), 100);

  const Vector2 centre{360, 640};
  // The orders are 5, 1, 0 and 0; Inline beats Panel within order 0 because it comes later in the
  // hierarchy.
  EXPECT_EQ(Names(GraphicRaycaster::RaycastAll(centre)), (Names_{"Popup", "HudIcon", "Inline", "Panel"}));
  // One raycaster answers for its own canvas and those nested in it, so HudIcon is absent.
  EXPECT_EQ(Names(ui->GetComponent<GraphicRaycaster>()->Raycast(centre)), (Names_{"Popup", "Inline", "Panel"}));
  // A nested canvas with a raycaster of its own answers for itself.
  nested->AddComponent<GraphicRaycaster>();
  EXPECT_EQ(Names(ui->GetComponent<GraphicRaycaster>()->Raycast(centre)), (Names_{"Inline", "Panel"}));
  EXPECT_EQ(Names(nested->GetComponent<GraphicRaycaster>()->Raycast(centre)), (Names_{"Popup"}));

  hud->SetActive(false);
  EXPECT_EQ(Names(GraphicRaycaster::RaycastAll(centre)), (Names_{"Popup", "Inline", "Panel"}));
  // Popup survives because the nested canvas now has its own raycaster.
  ui->GetComponent<GraphicRaycaster>()->setEnabled(false);
  EXPECT_EQ(Names(GraphicRaycaster::RaycastAll(centre)), (Names_{"Popup"}));
}

TEST_F(GraphicRaycasterTest, CameraCanvasesAreSeenThroughTheirCamera) {
  // 720x1280, camera 10 units tall: one pixel is 1/128 unit.
  SceneObject* camObj = SceneObject::Create("Camera");
  camObj->setTag("MainCamera");
  camObj->transform()->setPosition({2, 3, -10});
  camObj->AddComponent<Camera>()->orthographicSize = 5;
  SceneObject* ui = MakeCanvas("UI", 0);
  auto* canvas = ui->GetComponent<Canvas>();
  canvas->renderMode = RenderMode::ScreenSpaceCamera;
  // The camera is at z -10, so a plane distance of 10 puts the canvas at z 0, centred on the
  // camera's x and y.
  canvas->planeDistance = 10;
  MakeImage("Box", ui->transform(), 100);
  Step();

  Vector3 p = ui->transform()->position();
  EXPECT_NEAR(p.x, 2, 1e-4);
  EXPECT_NEAR(p.y, 3, 1e-4);
  EXPECT_NEAR(p.z, 0, 1e-4);
  // Ten world units of view height are shared among 1280 canvas units.
  EXPECT_NEAR(ui->transform()->localScale().x, 10.0f / 1280, 1e-6);

  auto* raycaster = ui->GetComponent<GraphicRaycaster>();
  // At 720x1280 a unit is one pixel, so Box reaches 50 pixels from the centre: 49 hits and 51
  // misses.
  EXPECT_EQ(Names(raycaster->Raycast({360 + 49, 640})), (Names_{"Box"}));
  EXPECT_TRUE(raycaster->Raycast({360 + 51, 640}).empty());
  const DrawItem* d = Engine::Instance()->System<RenderSystem>().nullBackend()->Find("Box");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->space, DrawSpace::Screen);
  // The draw rect is in screen pixels, although the canvas is in the world: 360 - 50 = 310 and 640
  // - 50 = 590.
  EXPECT_NEAR(d->rect.x, 310, 1e-2);
  EXPECT_NEAR(d->rect.y, 590, 1e-2);
  EXPECT_NEAR(d->rect.width, 100, 1e-2);
}

}  // namespace
}  // namespace skiff
