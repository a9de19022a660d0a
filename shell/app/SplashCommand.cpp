/*
 * Brings up the layer manager, then either goes straight on to the preload step or plays the
 * splash. In the second case Execute returns at once and the finish callback carries the start-up
 * on.
 */
#include "shell/app/SplashCommand.h"

#include "engine/core/Console.h"
#include "engine/core/Resources.h"
#include "engine/task/Invoker.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "shell/core/AppConst.h"
#include "shell/core/AppFacade.h"
#include "shell/core/NotiConst.h"
#include "shell/screen/LayerManager.h"
#include "shell/util/Util.h"

namespace skiff::shell {

void SplashCommand::Execute(const mvc::Notification&) {
  Util::Log("App Splash...");
  AppFacade* app = AppFacade::Instance();
  LayerManager* layers = app->AddManager<LayerManager>();
  // Comes before UIRoot() is used as the splash's parent below.
  if (layers) layers->Initialize();
  if (!AppConst::IsShowSplash) {
    SendNotification(NotiConst::PRELOAD);
    return;
  }
  SceneObject* splash = Util::AddChild(layers ? layers->UIRoot() : nullptr, Resources::Load("SplashView"));
  auto* group = Util::Get<CanvasGroup>(splash, "Group");
  ObjectRef<SceneObject> keep(splash);
  // Runs after Execute has returned, so it captures by value and fetches the facade anew.
  auto finish = [keep] {
    Destroy(keep.get());
    AppFacade::Instance()->SendNotification(NotiConst::PRELOAD);
  };
  if (!group) {
    // Without its fading group the splash still holds for its time.
    Console::Warning("SplashView has no canvas group \"Group\"");
    Engine::Instance()->System<Invoker>().Invoke(nullptr, 2.5, finish);
    return;
  }
  group->setAlpha(0);
  Tweens::Fade(group, 1, 0.5f);
  // Both tweens are set up now: alpha reaches 1 at 0.5 s, holds until 2 s and is back at 0 at 2 +
  // 0.5 = 2.5 s, when finish runs.
  Tweens::Fade(group, 0, 0.5f).SetDelay(2).OnComplete(finish);
}

}  // namespace skiff::shell
