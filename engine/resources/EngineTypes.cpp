/*
 * Calls the registration function of one engine module after another, core types first. It keeps
 * no record of having run, so a second call goes through every module again and relies on their
 * functions to accept that.
 */
#include "engine/resources/EngineTypes.h"

#include "engine/anim/AnimTypes.h"
#include "engine/assets/AssetTypes.h"
#include "engine/audio/AudioTypes.h"
#include "engine/camera2d/Camera2dTypes.h"
#include "engine/core/CoreTypes.h"
#include "engine/device/DeviceTypes.h"
#include "engine/lua/LuaTypes.h"
#include "engine/physics2d/Physics2dTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/tilemap/TilemapTypes.h"
#include "engine/ui/UiTypes.h"

namespace skiff {
void RegisterEngineTypes() {
  RegisterCoreTypes();
  RegisterDeviceTypes();
  RegisterAnimTypes();
  RegisterAssetTypes();
  RegisterAudioTypes();
  RegisterRenderTypes();
  RegisterUiTypes();
  RegisterPhysics2dTypes();
  RegisterTilemapTypes();
  RegisterCamera2dTypes();
  RegisterLuaTypes();
}
}  // namespace skiff
