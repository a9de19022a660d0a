#include "shell/app/StartupCommand.h"

#include "shell/app/ManagerTable.h"
#include "shell/core/AppFacade.h"
#include "shell/core/PreloadMediator.h"
#include "shell/util/Util.h"

namespace skiff::shell {

void StartupCommand::Execute(const mvc::Notification&) {
  Util::Log("App Startup...");
  AppFacade* app = AppFacade::Instance();
  // A manager that cannot start (no script bundles, no main, unreadable
  // bundle index...) ends the start-up there, on the preload view.
  if (!ManagerTable::InitializeAll(*app)) return;
  if (auto* mediator = app->RetrieveMediator(PreloadMediator::NAME)) {
    if (auto* view = dynamic_cast<Component*>(mediator->ViewComponent())) Destroy(view->gameObject());
    app->RemoveMediator(PreloadMediator::NAME);
  }
}

}  // namespace skiff::shell
