/*
 * Registers the screen module's types by calling StaticType on each of them; a new type of this
 * module needs its own line here as well as its include.
 */
#include "shell/screen/ScreenTypes.h"

#include "shell/screen/LangManager.h"
#include "shell/screen/LayerManager.h"
#include "shell/screen/UIDepth.h"
#include "shell/screen/UINativeAdjustor.h"
#include "shell/screen/UIPixelPerfectCamera.h"
#include "shell/screen/UIScreenAdjustor.h"
#include "shell/screen/UISortingOrder.h"

namespace skiff::shell {
void RegisterScreenTypes() {
  LayerManager::StaticType();
  LangManager::StaticType();
  UIScreenAdjustor::StaticType();
  UINativeAdjustor::StaticType();
  UIPixelPerfectCamera::StaticType();
  UIDepth::StaticType();
  UISortingOrder::StaticType();
}
}  // namespace skiff::shell
