/*
 * Scales the object once at start by comparing LayerManager's recorded screen shape with 9:16.
 */
#include "shell/screen/UIScreenAdjustor.h"

#include "shell/core/AppFacade.h"
#include "shell/screen/LayerManager.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(UIScreenAdjustor, Behaviour::StaticType()) {
  t.describe("Scales its object for the screen's shape.");
}

void UIScreenAdjustor::OnStart() {
  auto* layers = AppFacade::Instance()->GetManager<LayerManager>();
  if (!layers || layers->ScreenSize().y == 0) return;
  const float r = layers->ScreenSize().x / layers->ScreenSize().y;
  if (r == 0.5625f) return;
  // For 720 x 1600, r is 0.45 and s is 0.5625 / 0.45 = 1.25.
  const float s = 0.5625f / r;
  transform()->setLocalScale({s, s, 1});
}
}  // namespace skiff::shell
