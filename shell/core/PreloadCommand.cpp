/*
 * Sets up the loading phase: first the layers and the loading view with its mediator, then the
 * remaining managers. AddManager runs a new manager's creation hook inside the call, so the order
 * of the calls is the order of the hooks.
 */
#include "shell/core/PreloadCommand.h"

#include "engine/core/Resources.h"
#include "shell/assets/AssetManager.h"
#include "shell/assets/PoolManager.h"
#include "shell/audio/AudioManager.h"
#include "shell/core/AppFacade.h"
#include "shell/core/PreloadMediator.h"
#include "shell/core/PreloadView.h"
#include "shell/native/NetworkManager.h"
#include "shell/native/TimerManager.h"
#include "shell/screen/LangManager.h"
#include "shell/screen/LayerManager.h"
#include "shell/script/LuaManager.h"
#include "shell/update/GameManager.h"
#include "shell/update/ThreadManager.h"
#include "shell/util/Util.h"

namespace skiff::shell {

void PreloadCommand::Execute(const mvc::Notification&) {
  Util::Log("App Preload...");
  AppFacade* app = AppFacade::Instance();
  // Null when the facade has no main object; the view is then given a null parent.
  LayerManager* layers = app->AddManager<LayerManager>();
  auto* view = Util::AddChild<PreloadView>(layers ? layers->UIRoot() : nullptr, Resources::Load("PreloadView"));
  // Registered before the managers below, so progress sent from one of their creation hooks can
  // already reach the view.
  app->RegisterMediator(std::make_unique<PreloadMediator>(view));
  app->AddManager<LangManager>();
  app->AddManager<AssetManager>();
  app->AddManager<LuaManager>();
  app->AddManager<AudioManager>();
  app->AddManager<TimerManager>();
  app->AddManager<NetworkManager>();
  app->AddManager<ThreadManager>();
  app->AddManager<PoolManager>();
  app->AddManager<GameManager>();
}

}  // namespace skiff::shell
