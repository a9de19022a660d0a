/*
 * Divides the extra scale by the UI scale on each axis, once at start, so LayerManager must be
 * initialised before.
 */
#include "shell/screen/UINativeAdjustor.h"

#include "shell/core/AppFacade.h"
#include "shell/screen/LayerManager.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(UINativeAdjustor, Behaviour::StaticType()) {
  t.describe("Undoes the UI scale for objects outside the UI root.");
  t.field("scale", &UINativeAdjustor::scale, "An extra scale applied on top.");
}

void UINativeAdjustor::OnStart() {
  auto* layers = AppFacade::Instance()->GetManager<LayerManager>();
  if (!layers) return;
  Vector3 ui = layers->ScreenScale();
  // An axis with zero UI scale takes the extra scale undivided; 1 over 0.5 gives 2.
  auto div = [](float a, float b) { return b == 0 ? a : a / b; };
  transform()->setLocalScale({div(scale, ui.x), div(scale, ui.y), div(scale, ui.z)});
}

}  // namespace skiff::shell
