/*
 * Initialises five managers in a fixed order, skipping those the facade does not have, and then
 * takes the loading view down. The view is reached through its mediator, so the mediator is
 * removed last.
 */
#include "shell/core/StartupCommand.h"

#include "shell/assets/AssetManager.h"
#include "shell/audio/AudioManager.h"
#include "shell/core/AppFacade.h"
#include "shell/core/PreloadMediator.h"
#include "shell/core/PreloadView.h"
#include "shell/native/NetworkManager.h"
#include "shell/screen/LangManager.h"
#include "shell/script/LuaManager.h"
#include "shell/util/Util.h"

namespace skiff::shell {

void StartupCommand::Execute(const mvc::Notification&) {
  Util::Log("App Startup...");
  AppFacade* app = AppFacade::Instance();
  auto* lang = app->GetManager<LangManager>();
  auto* lua = app->GetManager<LuaManager>();
  auto* assets = app->GetManager<AssetManager>();
  auto* network = app->GetManager<NetworkManager>();
  auto* audio = app->GetManager<AudioManager>();
  // The scripts start inside the script manager's Initialize: after language
  // and assets, before network and audio.
  if (lang) lang->Initialize();
  if (assets) assets->Initialize();
  if (lua) lua->Initialize();
  if (network) network->Initialize();
  if (audio) audio->Initialize();
  if (auto* mediator = app->RetrieveMediator(PreloadMediator::NAME)) {
    // The cast gives null when the mediator has no view; the mediator is removed all the same.
    // Destroying the game object takes the whole loading view away, not just the component.
    if (auto* view = dynamic_cast<Component*>(mediator->ViewComponent())) Destroy(view->gameObject());
    app->RemoveMediator(PreloadMediator::NAME);
  }
}

}  // namespace skiff::shell
