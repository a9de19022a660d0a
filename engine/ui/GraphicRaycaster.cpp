/*
 * Walks the UI system's draw order from last to first, so the graphic on top is reported first.
 * Both public casts share one routine; the instance version keeps just the graphics that this
 * raycaster answers for. Nothing is cached, so each cast asks for the draw order again.
 */
#include "engine/ui/GraphicRaycaster.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/UiSystem.h"

namespace skiff {

SKIFF_DEFINE_TYPE(GraphicRaycaster, Behaviour::StaticType()) {
  t.describe("Finds the graphics of the canvas beside it under a screen point.");
  t.readOnly("canvas", &GraphicRaycaster::canvas, "The enabled canvas on its object, or nil.");
}

Canvas* GraphicRaycaster::canvas() const {
  for (Canvas* c : gameObject()->GetComponents<Canvas>())
    if (c->isActiveAndEnabled()) return c;
  return nullptr;
}

// The nearest enabled raycaster wins: a nested canvas with its own is not also answered for by an
// outer one. A null canvas gives null.
GraphicRaycaster* GraphicRaycaster::OwnerOf(const Canvas* c) {
  for (; c; c = c->parentCanvas())
    for (GraphicRaycaster* r : c->gameObject()->GetComponents<GraphicRaycaster>())
      if (r->isActiveAndEnabled()) return r;
  return nullptr;
}

std::vector<RaycastResult> GraphicRaycaster::Raycast(Vector2 screenPoint) const {
  if (!isActiveAndEnabled() || !canvas()) return {};
  return Cast(screenPoint, this);
}

std::vector<RaycastResult> GraphicRaycaster::RaycastAll(Vector2 screenPoint) { return Cast(screenPoint, nullptr); }

std::vector<RaycastResult> GraphicRaycaster::Cast(Vector2 screenPoint, const GraphicRaycaster* only) {
  std::vector<RaycastResult> hits;
  const std::vector<UiDraw> order = Engine::Instance()->System<UiSystem>().DrawOrder();
  // The index doubles as the depth, so it runs over the whole draw order, skipped graphics
  // included: of three draws the last has depth 2 and is tested first. It is signed so that the
  // loop can end below zero.
  for (int i = static_cast<int>(order.size()) - 1; i >= 0; --i) {
    const UiDraw& d = order[static_cast<size_t>(i)];
    const Graphic* g = d.graphic;
    if (!g->raycastTarget || !CanvasGroup::BlocksRaycasts(g->transform())) continue;
    const GraphicRaycaster* owner = OwnerOf(d.canvas);
    if (!owner || (only && owner != only)) continue;
    // What a mask cut away takes no raycasts (masks of world-space canvases are not screen rects).
    Rect clip;
    if (d.canvas->effectiveRenderMode() != RenderMode::WorldSpace &&
        RectMask2D::ClipRectFor(g->transform(), *d.canvas, &clip) && !clip.Contains(screenPoint))
      continue;
    RaycastResult r;
    if (!g->Raycast(screenPoint, d.canvas->eventCamera(), &r.worldPosition)) continue;
    r.graphic = d.graphic;
    r.canvas = d.canvas;
    r.sortingOrder = d.order;
    r.depth = i;
    hits.push_back(r);
  }
  return hits;
}

}  // namespace skiff
