/*
 * Tells for a transform how opaque it is, whether it takes input and whether it blocks raycasts,
 * by walking up through the enabled groups. The three static queries share EachGroup: alpha
 * multiplies on upward, while the two gates stop at the first group that says no. Nothing is
 * cached, so a changed setting counts from the next query.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>
#include <cmath>

namespace skiff {

SKIFF_DEFINE_TYPE(CanvasGroup, Behaviour::StaticType()) {
  t.describe("Fades and gates a whole subtree.");
  t.property("alpha", &CanvasGroup::alpha, &CanvasGroup::setAlpha, "Opacity of the subtree, 0 to 1.");
  t.field("interactable", &CanvasGroup::interactable, "Whether the subtree takes input.");
  t.field("blocksRaycasts", &CanvasGroup::blocksRaycasts, "Whether the subtree's graphics are hit by raycasts.");
  t.field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups, "Groups above this one are not applied.");
  t.staticMethod("EffectiveAlpha", &CanvasGroup::EffectiveAlpha,
                 "The product of the group alphas at and above a transform.")
      .params("transform");
}

// NaN is handled first because std::clamp would let it through.
void CanvasGroup::setAlpha(float a) { mAlpha = std::isnan(a) ? 0.0f : std::clamp(a, 0.0f, 1.0f); }

namespace {
// Calls f(group) for each enabled group from `t` upward; f returns false to stop.
template <class F>
void EachGroup(const Transform* t, F&& f) {
  for (; t; t = t->parent()) {
    bool stop = false;
    for (CanvasGroup* g : t->gameObject()->GetComponents<CanvasGroup>()) {
      if (!g->isActiveAndEnabled()) continue;
      if (!f(*g)) return;
      // The stop waits for the other groups on this object, so they still count.
      stop |= g->ignoreParentGroups;
    }
    if (stop) return;
  }
}
}  // namespace

float CanvasGroup::EffectiveAlpha(const Transform* t) {
  float a = 1;
  EachGroup(t, [&](const CanvasGroup& g) {
    a *= g.alpha();
    return true;
  });
  return a;
}

bool CanvasGroup::Interactable(const Transform* t) {
  bool on = true;
  // The assignment is also the return value, so a false flag both sets the answer and ends the
  // walk.
  EachGroup(t, [&](const CanvasGroup& g) { return on = g.interactable; });
  return on;
}

bool CanvasGroup::BlocksRaycasts(const Transform* t) {
  bool on = true;
  EachGroup(t, [&](const CanvasGroup& g) { return on = g.blocksRaycasts; });
  return on;
}

}  // namespace skiff
