/*
 * Puts the preload view and its mediator in place before adding the managers, so the mediator is
 * already registered when the update pipeline starts.
 */
#include "shell/app/PreloadCommand.h"

#include "engine/core/Resources.h"
#include "shell/app/ManagerTable.h"
#include "shell/core/AppFacade.h"
#include "shell/core/PreloadMediator.h"
#include "shell/core/PreloadView.h"
#include "shell/screen/LayerManager.h"
#include "shell/util/Util.h"

namespace skiff::shell {

void PreloadCommand::Execute(const mvc::Notification&) {
  Util::Log("App Preload...");
  AppFacade* app = AppFacade::Instance();
  LayerManager* layers = app->AddManager<LayerManager>();
  // Without a LayerManager the view is added with a null parent.
  auto* view = Util::AddChild<PreloadView>(layers ? layers->UIRoot() : nullptr, Resources::Load("PreloadView"));
  app->RegisterMediator(std::make_unique<PreloadMediator>(view));
  ManagerTable::AddAll(*app);
}

}  // namespace skiff::shell
