/*
 * Takes the order of the nearest canvas above the object, adds orderInParent and writes the sum to
 * the object's own canvas or, without one, to its renderers. With no canvas above, nothing
 * changes.
 */
#include "shell/screen/UISortingOrder.h"

#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(UISortingOrder, Behaviour::StaticType()) {
  t.describe("Draws its object just above the nearest canvas among its ancestors.");
  t.field("orderInParent", &UISortingOrder::orderInParent, "How far above the ancestor canvas it draws.");
  t.method("Reset", &UISortingOrder::Reset, "Applies the order now.");
}

void UISortingOrder::Reset() {
  // The search starts at the parent; otherwise the object's own canvas could be taken as the one
  // above.
  Transform* parent = transform()->parent();
  Canvas* above = parent ? parent->gameObject()->GetComponentInParent<Canvas>() : nullptr;
  if (Canvas* own = gameObject()->GetComponent<Canvas>()) {
    if (!above) return;
    own->overrideSorting = true;
    own->sortingOrder = above->sortingOrder + orderInParent;
    return;
  }
  auto renderers = gameObject()->GetComponentsInChildren<Renderer>(true);
  if (renderers.empty() || !above) return;
  for (Renderer* r : renderers) r->sortingOrder = above->sortingOrder + orderInParent;
}

}  // namespace skiff::shell
