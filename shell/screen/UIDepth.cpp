/*
 * Writes one drawing order either to the object's own canvas or to the renderers found from it.
 * Apply runs on start and on every enable, so a change to the fields in between needs a call to
 * Apply.
 */
#include "shell/screen/UIDepth.h"

#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(UIDepth, Behaviour::StaticType()) {
  t.describe("Puts its object's canvas (or its renderers) at a chosen drawing order.");
  t.field("order", &UIDepth::order, "The drawing order.");
  t.field("isUI", &UIDepth::isUI, "Sets the canvas (true) or the renderers (false).");
  t.method("Apply", &UIDepth::Apply, "Applies the order now.");
}

void UIDepth::Apply() {
  SceneObject* go = gameObject();
  if (isUI) {
    Canvas* canvas = go->GetComponent<Canvas>();
    // Missing components are added only once; later runs find and reuse them.
    if (!canvas) canvas = go->AddComponent<Canvas>();
    canvas->overrideSorting = true;
    canvas->sortingOrder = order;
    if (!go->GetComponent<GraphicRaycaster>()) go->AddComponent<GraphicRaycaster>();
    return;
  }
  for (Renderer* r : go->GetComponentsInChildren<Renderer>()) r->sortingOrder = order;
}

}  // namespace skiff::shell
