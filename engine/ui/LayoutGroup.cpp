/*
 * Holds what concrete layout groups share: joining the LayoutSystem while enabled, gathering and
 * measuring children, and writing their rects. The system calls Rebuild when the dirty flag is set
 * or a fresh Signature differs from the stored one. Rebuild then runs the derived class's Place
 * and stores the new state.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutSystem.h"

namespace skiff {

SKIFF_DEFINE_TYPE(LayoutGroup, Behaviour::StaticType()) {
  t.describe("Places the active children of its rect.");
  t.field("padding", &LayoutGroup::padding, "Space between the rect's edges and the children.");
  t.field("childAlignment", &LayoutGroup::childAlignment, "A TextAnchor value: where the children sit.");
  t.method("SetDirty", &LayoutGroup::SetDirty, "Lays out at the next frame.");
}

void LayoutGroup::OnEnable() {
  mDirty = true;
  Engine::Instance()->System<LayoutSystem>().Add(this);
}

void LayoutGroup::OnDisable() {
  // Unlike OnEnable, this allows for there being no engine, in which case nothing is left to
  // unregister from.
  if (Engine* e = Engine::Instance()) e->System<LayoutSystem>().Remove(this);
}

std::vector<RectTransform*> LayoutGroup::Children() const {
  std::vector<RectTransform*> out;
  for (Transform* t : gameObject()->transform()->children()) {
    auto* rt = dynamic_cast<RectTransform*>(t);
    if (!rt || !rt->gameObject()->activeSelf() || rt->gameObject()->IsDestroyed()) continue;
    const LayoutElement* e = rt->gameObject()->GetComponent<LayoutElement>();
    // An ignoreLayout on a disabled element has no effect, so the child still takes part.
    if (e && e->isActiveAndEnabled() && e->ignoreLayout) continue;
    out.push_back(rt);
  }
  return out;
}

// Later sources override earlier ones: the child's current rect, then its own active layout group,
// then any size its LayoutElement sets.
LayoutGroup::Sizes LayoutGroup::SizesOf(const RectTransform* child, int axis) {
  Sizes s;
  const Rect r = child->rect();
  s.preferred = axis == 0 ? r.width : r.height;
  if (const LayoutGroup* g = child->gameObject()->GetComponent<LayoutGroup>(); g && g->isActiveAndEnabled()) {
    s.preferred = g->PreferredSize(axis);
    s.min = g->MinSize(axis);
  }
  if (const LayoutElement* e = child->gameObject()->GetComponent<LayoutElement>(); e && e->isActiveAndEnabled()) {
    const float mn = axis == 0 ? e->minWidth : e->minHeight;
    const float pr = axis == 0 ? e->preferredWidth : e->preferredHeight;
    const float fl = axis == 0 ? e->flexibleWidth : e->flexibleHeight;
    if (mn >= 0) s.min = mn;
    if (pr >= 0) s.preferred = pr;
    if (fl >= 0) s.flexible = fl;
  }
  if (!std::isfinite(s.preferred)) s.preferred = 0;
  if (!std::isfinite(s.min)) s.min = 0;
  if (!std::isfinite(s.flexible)) s.flexible = 0;
  // The minimum wins over a smaller preferred size: min 80 with preferred 50 gives 80. Non-finite
  // values were zeroed above so they can't spread into this result.
  s.preferred = std::max(s.preferred, s.min);
  return s;
}

// With childAlignment 5, 5 % 3 = 2 gives the whole free width and 5 / 3 = 1 gives half the free
// height, so 40 free becomes 40 across or 20 down.
float LayoutGroup::AlignOffset(int axis, float free) const {
  const int a = static_cast<int>(childAlignment);
  // TextAnchor runs upper left ... lower right, row by row.
  const float fraction = axis == 0 ? (a % 3) * 0.5f : (a / 3) * 0.5f;
  return free * fraction;
}

void LayoutGroup::SetChild(RectTransform* child, float x, float y, float w, float h) const {
  child->setAnchorMin({0, 1});
  child->setAnchorMax({0, 1});
  child->setSizeDelta({w, h});
  // Anchored at the parent's top-left corner.
  const Vector2 pivot = child->pivot();
  // y counts downwards but the anchored position counts upwards, hence the signs. A 100 by 40
  // child at (10, 20) with a centred pivot lands at (60, -40).
  child->setAnchoredPosition({x + w * pivot.x, -y - h * (1 - pivot.y)});
}

// Child entries follow sibling order and carry the instance ID, so reordering or swapping children
// shows as a change. Positions count too, so a child moved from elsewhere triggers a new layout.
std::vector<float> LayoutGroup::Signature() const {
  std::vector<float> out;
  const Rect r = gameObject()->rectTransform()->rect();
  out.insert(out.end(),
             {r.width, r.height, static_cast<float>(padding.left), static_cast<float>(padding.right),
              static_cast<float>(padding.top), static_cast<float>(padding.bottom), static_cast<float>(childAlignment)});
  AddSettings(out);
  for (Transform* t : gameObject()->transform()->children()) {
    auto* rt = dynamic_cast<RectTransform*>(t);
    if (!rt) continue;
    const Vector2 size = rt->sizeDelta(), pos = rt->anchoredPosition(), pivot = rt->pivot();
    out.insert(out.end(), {static_cast<float>(rt->GetInstanceID()), rt->gameObject()->activeSelf() ? 1.0f : 0.0f,
                           size.x, size.y, pos.x, pos.y, pivot.x, pivot.y});
    if (const LayoutElement* e = rt->gameObject()->GetComponent<LayoutElement>())
      out.insert(out.end(), {e->isActiveAndEnabled() ? 1.0f : 0.0f, e->ignoreLayout ? 1.0f : 0.0f, e->minWidth,
                             e->minHeight, e->preferredWidth, e->preferredHeight, e->flexibleWidth, e->flexibleHeight});
  }
  return out;
}

void LayoutGroup::Rebuild() {
  Place();
  ++mRebuilds;
  mDirty = false;
  // Taken after Place, which may move and resize the children; an earlier signature would differ
  // at the next comparison and run the group again.
  mSignature = Signature();
}

}  // namespace skiff
