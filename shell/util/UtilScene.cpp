// Util: scene-tree lookups and screen coordinates.
#include <cmath>

#include "engine/core/RectTransform.h"
#include "engine/core/Template.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "shell/util/Util.h"

namespace skiff::shell {

Transform* Util::Find(Transform* t, std::string_view subnode) { return t ? t->Find(subnode) : nullptr; }

SceneObject* Util::Child(SceneObject* go, std::string_view subnode) {
  return go ? Child(go->transform(), subnode) : nullptr;
}

SceneObject* Util::Child(Transform* t, std::string_view subnode) {
  Transform* found = Find(t, subnode);
  return found ? found->gameObject() : nullptr;
}

SceneObject* Util::Peer(SceneObject* go, std::string_view subnode) {
  return go ? Peer(go->transform(), subnode) : nullptr;
}

SceneObject* Util::Peer(Transform* t, std::string_view subnode) {
  return t && t->parent() ? Child(t->parent(), subnode) : nullptr;
}

SceneObject* Util::AddChild(Transform* parent, const SceneObject* templ) {
  return templ ? Instantiate(*templ, parent) : nullptr;
}

void Util::ClearChild(Transform* t) {
  if (!t) return;
  // Destroy() only marks, so the list stays as it is while we walk it.
  const auto& kids = t->children();
  for (int i = static_cast<int>(kids.size()) - 1; i >= 0; --i) skiff::Destroy(kids[i]->gameObject());
}

namespace {
constexpr float EDGE_ON = 1e-5f;
// Far enough in front of any overlay rect, near enough to keep float precision.
constexpr float OVERLAY_DEPTH = 1e4f;

// The enabled canvas at or above `t`, or null.
const Canvas* CanvasOf(const Transform* t) {
  for (; t; t = t->parent())
    for (const Canvas* c : t->gameObject()->GetComponents<Canvas>())
      if (c->isActiveAndEnabled()) return c;
  return nullptr;
}

// Where the screen point meets the plane of `t`.
bool ScreenHit(const Transform* t, Vector2 pos, Vector3& hit) {
  if (!t) return false;
  Ray ray;
  const Canvas* canvas = CanvasOf(t);
  if (canvas && canvas->effectiveRenderMode() == RenderMode::ScreenSpaceOverlay) {
    // Overlay UI lives in screen pixels: look straight along +z.
    ray = {{pos.x, pos.y, t->position().z - OVERLAY_DEPTH}, {0, 0, 1}};
  } else {
    const Camera* cam = Camera::main();
    if (!cam) return false;
    ray = cam->ScreenPointToRay(pos);
  }
  const Plane plane{t->rotation() * Vector3{0, 0, 1}, t->position()};
  // Edge-on within float error: the hit would be arbitrarily far away.
  if (std::fabs(Vector3::Dot(plane.normal, ray.direction)) < EDGE_ON) return false;
  float distance = 0;
  if (!plane.Raycast(ray, distance)) return false;
  hit = ray.GetPoint(distance);
  return true;
}
}  // namespace

Vector2 Util::ScreenPointToLocalPoint(RectTransform* rt, Vector2 pos) {
  Vector3 hit;
  if (!ScreenHit(rt, pos, hit)) return {0, 0};
  return rt->InverseTransformPoint(hit).xy();
}

Vector2 Util::ScreenPointToWorld(RectTransform* parent, Vector2 pos) {
  Vector3 hit;
  if (!ScreenHit(parent, pos, hit)) return {0, 0};
  return hit.xy();
}

}  // namespace skiff::shell
