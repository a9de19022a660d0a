#include "shell/app/Main.h"

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "shell/core/AppConst.h"
#include "shell/core/AppFacade.h"
#include "shell/native/SDKAdapter.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(Main, Behaviour::StaticType()) {
  t.describe("The bootstrap component on the main object of the first scene.");
}

void Main::OnStart() {
  AppFacade* app = AppFacade::Instance();
  // A reloaded first scene: the start-up already ran and its main object lives on.
  if (app->MainObject()) {
    Destroy(gameObject());
    return;
  }
  AppConst::AppID = Application::identifier();
  Screen::setSleepTimeout(static_cast<int>(SleepTimeout::NeverSleep));
  Application::setTargetFrameRate(AppConst::GameFrameRate);
  SDKAdapter::Instance()->SetTDEvent("launch_game");
  app->Startup(gameObject());
}

}  // namespace skiff::shell
