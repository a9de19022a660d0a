/*
 * Works out the clip rect for a transform by walking up its parents and intersecting the rects of
 * the enabled masks it meets, all in the canvas's draw space.
 */
#include "engine/ui/RectMask2D.h"

#include <algorithm>

#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace skiff {

SKIFF_DEFINE_TYPE(RectMask2D, Behaviour::StaticType()) {
  t.describe("Cuts the graphics at and below its object to its rect.");
}

Rect RectMask2D::DrawRect(const Canvas& canvas) const {
  const RectTransform* rt = gameObject()->rectTransform();
  if (!rt) return {};
  Vector3 corners[4];
  rt->GetWorldCorners(corners);
  // Bounds are taken after the conversion, so a rotated mask cuts to the upright box around it.
  for (Vector3& c : corners) c = Graphic::ToDrawSpace(c, canvas);
  return BoundsXY(corners, 4);
}

bool RectMask2D::ClipRectFor(const Transform* t, const Canvas& canvas, Rect* out) {
  bool any = false;
  Rect clip;
  // The walk ends after the canvas's own object, so masks further up do not count.
  const Transform* stop = canvas.transform()->parent();
  for (; t && t != stop; t = t->parent()) {
    for (RectMask2D* m : t->gameObject()->GetComponents<RectMask2D>()) {
      if (!m->isActiveAndEnabled()) continue;
      const Rect r = m->DrawRect(canvas);
      if (!any) {
        clip = r;
        any = true;
        continue;
      }
      const float x0 = std::max(clip.x, r.x), y0 = std::max(clip.y, r.y);
      const float x1 = std::min(clip.x + clip.width, r.x + r.width);
      const float y1 = std::min(clip.y + clip.height, r.y + r.height);
      // Masks spanning x 0 to 10 and 20 to 30 give width 0, not -10.
      clip = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
  }
  if (any && out) *out = clip;
  return any;
}

}  // namespace skiff
