/*
 * Gives scripts a lookup of class tables by name and one getter for each manager they may use. The
 * getters share one template, which asks the facade anew on every call, so no manager pointer is
 * kept here that could outlive its manager.
 */
#include "shell/app/LuaHelper.h"

#include "shell/assets/AssetManager.h"
#include "shell/audio/AudioManager.h"
#include "shell/core/AppFacade.h"
#include "shell/native/NetworkManager.h"
#include "shell/screen/LangManager.h"
#include "shell/screen/LayerManager.h"
#include "shell/update/GameManager.h"

namespace skiff::shell {
namespace {
// Scripts cannot name a template argument, so each public getter fixes T for them. Without a
// facade the answer is null, the same as the getters' "or nil", and callers need only one check.
template <class T>
T* Registered() {
  AppFacade* app = AppFacade::Instance();
  return app ? app->GetManager<T>() : nullptr;
}
}  // namespace

SKIFF_DEFINE_STATIC_CLASS(LuaHelper) {
  t.describe("Class tables by name and the managers scripts may use");
  t.staticMethod("GetType", &LuaHelper::GetType, "The class table registered under a name, or nil").params("classname");
  t.staticMethod("GetLangManager", &LuaHelper::GetLangManager, "The language manager, or nil");
  t.staticMethod("GetLayerManager", &LuaHelper::GetLayerManager, "The layer manager, or nil");
  t.staticMethod("GetAssetManager", &LuaHelper::GetAssetManager, "The asset manager, or nil");
  t.staticMethod("GetNetManager", &LuaHelper::GetNetManager, "The network manager, or nil");
  t.staticMethod("GetAudioManager", &LuaHelper::GetAudioManager, "The audio manager, or nil");
  t.staticMethod("GetGameManager", &LuaHelper::GetGameManager, "The game manager, or nil");
}

const TypeInfo* LuaHelper::GetType(const std::string& classname) {
  const TypeInfo* t = TypeRegistry::Instance().Find(classname);
  // Enum types are found in the same registry but are not class tables, so they give null just
  // like an unknown name.
  return t && !t->isEnum ? t : nullptr;
}

LangManager* LuaHelper::GetLangManager() { return Registered<LangManager>(); }
LayerManager* LuaHelper::GetLayerManager() { return Registered<LayerManager>(); }
AssetManager* LuaHelper::GetAssetManager() { return Registered<AssetManager>(); }
NetworkManager* LuaHelper::GetNetManager() { return Registered<NetworkManager>(); }
AudioManager* LuaHelper::GetAudioManager() { return Registered<AudioManager>(); }
GameManager* LuaHelper::GetGameManager() { return Registered<GameManager>(); }

}  // namespace skiff::shell
