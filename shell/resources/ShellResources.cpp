#include "shell/resources/ShellResources.h"

#include "engine/resources/EngineTypes.h"
#include "shell/assets/AssetManager.h"
#include "shell/assets/PoolManager.h"
#include "shell/audio/AudioManager.h"
#include "shell/core/AppConst.h"
#include "shell/core/AppFacade.h"
#include "shell/core/BaseView.h"
#include "shell/core/Config.h"
#include "shell/core/Main.h"
#include "shell/core/Manager.h"
#include "shell/core/PreloadView.h"
#include "shell/native/NetworkManager.h"
#include "shell/native/SDKAdapter.h"
#include "shell/native/TimerManager.h"
#include "shell/screen/LangManager.h"
#include "shell/screen/LayerManager.h"
#include "shell/screen/UIDepth.h"
#include "shell/screen/UINativeAdjustor.h"
#include "shell/screen/UIPixelPerfectCamera.h"
#include "shell/screen/UIScreenAdjustor.h"
#include "shell/screen/UISortingOrder.h"
#include "shell/script/LuaHelper.h"
#include "shell/script/LuaManager.h"
#include "shell/ui/UIDebug.h"
#include "shell/update/GameManager.h"
#include "shell/update/ThreadManager.h"
#include "shell/util/Util.h"
#include "shell/util/UtilTypes.h"

namespace skiff {
void RegisterShellResourceFiles();  // generated from the JSON files
}

namespace skiff::shell {

void RegisterShellTypes() {
  Manager::StaticType();
  Main::StaticType();
  BaseView::StaticType();
  PreloadView::StaticType();
  LayerManager::StaticType();
  LangManager::StaticType();
  UIScreenAdjustor::StaticType();
  UINativeAdjustor::StaticType();
  UIPixelPerfectCamera::StaticType();
  UIDepth::StaticType();
  UISortingOrder::StaticType();
  AssetManager::StaticType();
  PoolManager::StaticType();
  AudioManager::StaticType();
  LuaManager::StaticType();
  LuaHelper::StaticType();
  TimerManager::StaticType();
  NetworkManager::StaticType();
  SDKAdapter::StaticType();
  ThreadManager::StaticType();
  GameManager::StaticType();
  RegisterUtilTypes();
  AppConst::StaticType();
  Config::StaticType();
  AppFacade::StaticType();
  Util::StaticType();
  UIDebug::StaticType();
}

void RegisterShell() {
  RegisterEngineTypes();
  RegisterShellTypes();
  RegisterShellResourceFiles();
}

}  // namespace skiff::shell
