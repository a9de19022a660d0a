/*
 * Places root canvases on the screen or in front of a camera, and answers which canvas, camera,
 * scale and order apply. The root, order and scale queries climb the hierarchy through
 * parentCanvas on each call, so reparenting or disabling a canvas changes the answers with no
 * cache to refresh. A scale set on a live canvas flows straight into UpdateRootRect, which
 * rewrites the root's rect transform. Enabling registers with UiSystem before asking it for a
 * layout, and disabling unregisters.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"

namespace skiff {

SKIFF_DEFINE_TYPE(Canvas, Behaviour::StaticType()) {
  t.describe("The root of a piece of UI.");
  t.field("renderMode", &Canvas::renderMode, "How the canvas is placed (a RenderMode value).");
  t.field("sortingOrder", &Canvas::sortingOrder, "Drawing order among canvases.");
  t.field("overrideSorting", &Canvas::overrideSorting, "A nested canvas draws at its own sortingOrder.");
  t.field("worldCamera", &Canvas::worldCamera, "The camera it is placed before or seen through; nil: the main one.");
  t.field("planeDistance", &Canvas::planeDistance, "Distance in front of the camera in ScreenSpaceCamera mode.");
  t.property("scaleFactor", &Canvas::scaleFactor, &Canvas::setScaleFactor, "Canvas units to screen units.");
  t.readOnly("rectTransform", &Canvas::rectTransform, "Its object's rect transform.");
  t.readOnly("isRootCanvas", &Canvas::isRootCanvas, "No enabled canvas above it.");
  t.readOnly("rootCanvas", &Canvas::rootCanvas, "The topmost enabled canvas at or above this one.");
  t.readOnly("renderOrder", &Canvas::renderOrder, "The order its graphics draw at.");
}

namespace {
bool Live(const Canvas* c) { return c && c->isActiveAndEnabled(); }
}  // namespace

RectTransform* Canvas::rectTransform() const { return gameObject()->rectTransform(); }

// The walk starts one level up, so a canvas never finds itself, and disabled or inactive canvases
// are passed over as if absent.
Canvas* Canvas::parentCanvas() const {
  for (Transform* t = transform()->parent(); t; t = t->parent())
    for (Canvas* c : t->gameObject()->GetComponents<Canvas>())
      if (Live(c)) return c;
  return nullptr;
}

bool Canvas::isRootCanvas() const { return parentCanvas() == nullptr; }

Canvas* Canvas::rootCanvas() const {
  const Canvas* c = this;
  while (Canvas* p = c->parentCanvas()) c = p;
  return const_cast<Canvas*>(c);
}

int Canvas::renderOrder() const {
  // The first override on the way up ends the recursion. Under a root of order 5, a nested canvas
  // with sortingOrder 9 draws at 5, or at 9 once overrideSorting is on.
  if (overrideSorting) return sortingOrder;
  Canvas* p = parentCanvas();
  return p ? p->renderOrder() : sortingOrder;
}

RenderMode Canvas::effectiveRenderMode() const { return rootCanvas()->renderMode; }

float Canvas::scaleFactor() const {
  const Canvas* root = rootCanvas();
  // A nested canvas keeps its own mScaleFactor but does not report it until it becomes a root.
  return root == this ? mScaleFactor : root->scaleFactor();
}

void Canvas::setScaleFactor(float s) {
  // The negated test also catches NaN. UpdateRootRect divides by this value, so it must stay
  // positive and finite.
  if (!(s > 0) || !std::isfinite(s)) s = 1;
  mScaleFactor = s;
  if (hooksLive() && isActiveAndEnabled()) UpdateRootRect();
}

const Camera* Canvas::eventCamera() const {
  const Canvas* root = rootCanvas();
  if (root->renderMode == RenderMode::ScreenSpaceOverlay) return nullptr;
  // An assigned camera that is disabled gives way to the main camera.
  if (const Camera* c = root->worldCamera.get(); c && c->isActiveAndEnabled()) return c;
  return Camera::main();
}

std::vector<Graphic*> Canvas::graphics() const {
  std::vector<Graphic*> out;
  std::vector<const SceneObject*> stack{gameObject()};
  while (!stack.empty()) {
    const SceneObject* o = stack.back();
    stack.pop_back();
    // Skipping here drops the whole subtree, because the children are not pushed yet.
    if (!o->activeSelf()) continue;
    // The starting object carries this canvas itself, so the nested test would wrongly end the
    // walk there.
    if (o != gameObject()) {
      bool nested = false;
      for (Canvas* c : o->GetComponents<Canvas>()) nested |= Live(c);
      if (nested) continue;  // that canvas draws its own
    }
    for (Graphic* g : o->GetComponents<Graphic>())
      if (g->isActiveAndEnabled()) out.push_back(g);
    const auto& kids = o->transform()->children();
    // Pushed in reverse so that the first child is popped first: A's whole subtree comes out
    // before B, which keeps hierarchy order.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back((*it)->gameObject());
  }
  return out;
}

void Canvas::UpdateRootRect() {
  RectTransform* rt = rectTransform();
  if (!rt || !isRootCanvas() || renderMode == RenderMode::WorldSpace) return;
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  if (w <= 0 || h <= 0) return;
  const float s = mScaleFactor;
  // With both anchors on one corner, sizeDelta is the size itself. A 1080x1920 screen at scale 1.5
  // gives a 720x1280 rect.
  rt->setAnchorMin({0, 0});
  rt->setAnchorMax({0, 0});
  rt->setPivot({0.5f, 0.5f});
  rt->setSizeDelta({w / s, h / s});
  const Camera* cam = renderMode == RenderMode::ScreenSpaceCamera ? eventCamera() : nullptr;
  // Overlay mode lands here, and so does ScreenSpaceCamera when no camera is found. The centred
  // pivot at half the screen puts the lower-left corner at the origin.
  if (!cam) {
    rt->setLocalPosition({w / 2, h / 2, 0});
    rt->setLocalRotation(Quaternion::identity());
    rt->setLocalScale({s, s, 1});
    return;
  }
  // In front of the camera, filling its view at planeDistance.
  const float d = std::max(planeDistance, cam->nearClipPlane);
  float worldHeight = 2 * cam->orthographicSize;
  // A perspective view at distance d is 2 * d * tan(fov / 2) high: 60 degrees at 100 gives about
  // 115.5 units, so 1155 pixels make one pixel about 0.1 units.
  if (!cam->orthographic) worldHeight = 2 * d * std::tan(cam->fieldOfView * 0.5f * 3.14159265358979f / 180.0f);
  const float unitsPerPixel = worldHeight / h;
  const Quaternion rot = cam->transform()->rotation();
  rt->setLocalRotation(rot);
  rt->setLocalScale({s * unitsPerPixel, s * unitsPerPixel, s * unitsPerPixel});
  rt->setPosition(cam->transform()->position() + rot * Vector3{0, 0, d});
}

void Canvas::OnCreate() {
  // Sizing and placing go through a RectTransform, so one is added if the object has none.
  if (!gameObject()->rectTransform()) gameObject()->AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
  Engine::Instance()->System<UiSystem>().Register(this);
  UiSystem::Layout(this);
}

void Canvas::OnDisable() { Engine::Instance()->System<UiSystem>().Unregister(this); }

}  // namespace skiff
