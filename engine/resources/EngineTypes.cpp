#include "engine/resources/EngineTypes.h"

#include "engine/anim/AnimTypes.h"
#include "engine/assets/AssetTypes.h"
#include "engine/core/CoreTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UiTypes.h"

namespace skiff {
void RegisterEngineTypes() {
  RegisterCoreTypes();
  RegisterAnimTypes();
  RegisterAssetTypes();
  RegisterRenderTypes();
  RegisterUiTypes();
}
}  // namespace skiff
