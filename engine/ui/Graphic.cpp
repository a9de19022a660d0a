#include "engine/ui/Graphic.h"

#include <algorithm>

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"

namespace skiff {

SKIFF_DEFINE_TYPE(Graphic, Behaviour::StaticType()) {
  t.describe("Base of everything a canvas draws: a tinted quad filling its rect.");
  t.field("color", &Graphic::color, "The tint.");
  t.field("raycastTarget", &Graphic::raycastTarget, "Whether raycasts hit it.");
  t.readOnly("rectTransform", &Graphic::rectTransform, "Its object's rect transform.");
  t.readOnly("canvas", &Graphic::canvas, "The canvas that draws it, or nil.");
}

RectTransform* Graphic::rectTransform() const { return gameObject()->rectTransform(); }

Canvas* Graphic::canvas() const {
  for (Transform* t = transform(); t; t = t->parent())
    for (Canvas* c : t->gameObject()->GetComponents<Canvas>())
      if (c->isActiveAndEnabled()) return c;
  return nullptr;
}

Rect Graphic::drawRect() const {
  const RectTransform* rt = rectTransform();
  return rt ? rt->rect() : Rect{};
}

bool Graphic::BuildDraw(DrawItem& out, const Canvas& canvas) const {
  if (!rectTransform()) return false;
  out.name = gameObject()->name();
  out.objectId = GetInstanceID();
  out.type = GetTypeInfo() ? GetTypeInfo()->name : std::string();
  out.color = color;
  out.alpha = color.a * CanvasGroup::EffectiveAlpha(transform());
  if (!FillDraw(out)) return false;

  const Rect r = drawRect();
  const Matrix4x4 m = transform()->localToWorldMatrix();
  Vector3 corners[4] = {m.MultiplyPoint({r.x, r.y, 0}), m.MultiplyPoint({r.x, r.y + r.height, 0}),
                        m.MultiplyPoint({r.x + r.width, r.y + r.height, 0}), m.MultiplyPoint({r.x + r.width, r.y, 0})};
  const RenderMode mode = canvas.effectiveRenderMode();
  const Camera* cam = canvas.eventCamera();
  out.space = mode == RenderMode::WorldSpace ? DrawSpace::World : DrawSpace::Screen;
  if (mode == RenderMode::ScreenSpaceCamera && cam)
    for (Vector3& c : corners) c = cam->WorldToScreenPoint(c);
  out.rect = BoundsXY(corners, 4);
  return true;
}

bool Graphic::Raycast(Vector2 screenPoint, const Camera* eventCamera, Vector3* worldHit) const {
  const RectTransform* rt = rectTransform();
  if (!rt) return false;
  const Vector3 pos = transform()->position();
  const Ray ray = eventCamera ? eventCamera->ScreenPointToRay(screenPoint)
                              : Ray{{screenPoint.x, screenPoint.y, pos.z - 1}, {0, 0, 1}};
  const Plane plane{transform()->rotation() * Vector3{0, 0, -1}, pos};
  float distance = 0;
  if (!plane.Raycast(ray, distance)) return false;
  const Vector3 hit = ray.GetPoint(distance);
  if (!rt->rect().Contains(transform()->InverseTransformPoint(hit).xy())) return false;
  if (worldHit) *worldHit = hit;
  return true;
}

void Graphic::OnCreate() {
  if (!gameObject()->rectTransform()) gameObject()->AddComponent<RectTransform>();
}

}  // namespace skiff
