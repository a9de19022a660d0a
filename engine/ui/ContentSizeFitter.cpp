/*
 * Resizes its object's rect to the minimum or preferred size that the layout components beside it
 * report. Enabling marks it dirty and adds it to LayoutSystem. Wanted picks the size for an axis,
 * Rebuild applies it, and the stored Signature lets later state be compared with what was last
 * applied.
 */
#include "engine/ui/ContentSizeFitter.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutSystem.h"

namespace skiff {

SKIFF_DEFINE_TYPE(ContentSizeFitter, Behaviour::StaticType()) {
  t.describe("Sizes its rect to what its content asks for.");
  t.field("horizontalFit", &ContentSizeFitter::horizontalFit, "A FitMode value for the width.");
  t.field("verticalFit", &ContentSizeFitter::verticalFit, "A FitMode value for the height.");
  t.method("SetDirty", &ContentSizeFitter::SetDirty, "Fits again at the next frame.");
}

void ContentSizeFitter::OnEnable() {
  mDirty = true;
  Engine::Instance()->System<LayoutSystem>().Add(this);
}

void ContentSizeFitter::OnDisable() {
  if (Engine* e = Engine::Instance()) e->System<LayoutSystem>().Remove(this);
}

bool ContentSizeFitter::Wanted(int axis, float* size) const {
  const FitMode mode = axis == 0 ? horizontalFit : verticalFit;
  if (mode == FitMode::Unconstrained) return false;
  const bool min = mode == FitMode::MinSize;
  // -1 means no answer yet. The layout element is read after the group, so its value wins when it
  // is 0 or more: group 120 and element 200 give 200, while element -1 leaves 120.
  float v = -1;
  if (const LayoutGroup* g = gameObject()->GetComponent<LayoutGroup>(); g && g->isActiveAndEnabled())
    v = min ? g->MinSize(axis) : g->PreferredSize(axis);
  if (const LayoutElement* e = gameObject()->GetComponent<LayoutElement>(); e && e->isActiveAndEnabled()) {
    const float asked =
        min ? (axis == 0 ? e->minWidth : e->minHeight) : (axis == 0 ? e->preferredWidth : e->preferredHeight);
    if (asked >= 0) v = asked;
  }
  // The negated test rejects NaN as well as -1, and *size is left untouched on failure.
  if (!(v >= 0) || !std::isfinite(v)) return false;
  *size = v;
  return true;
}

std::vector<float> ContentSizeFitter::Signature() const {
  std::vector<float> out{static_cast<float>(horizontalFit), static_cast<float>(verticalFit)};
  for (int axis = 0; axis < 2; ++axis) {
    float v = -1;
    out.push_back(Wanted(axis, &v) ? v : -1);
  }
  const RectTransform* rt = gameObject()->rectTransform();
  // The rect's current size is included, so a resize from elsewhere changes the signature too.
  if (rt) out.insert(out.end(), {rt->rect().width, rt->rect().height});
  return out;
}

void ContentSizeFitter::Rebuild() {
  RectTransform* rt = gameObject()->rectTransform();
  for (int axis = 0; axis < 2 && rt; ++axis) {
    float v = 0;
    if (Wanted(axis, &v)) rt->SetSizeWithCurrentAnchors(axis, v);
  }
  ++mRebuilds;
  mDirty = false;
  // Taken last so that it holds the size just applied; taken earlier, the fitter's own resize
  // would look like a change.
  mSignature = Signature();
}

}  // namespace skiff
