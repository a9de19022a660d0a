#include "shell/core/AppFacade.h"

#include <atomic>

#include "engine/core/Engine.h"
#include "shell/core/NotiConst.h"
#include "shell/core/PreloadCommand.h"
#include "shell/core/SplashCommand.h"
#include "shell/core/StartupCommand.h"
#include "shell/util/Util.h"

namespace skiff::shell {
namespace {
std::atomic<AppFacade*> gInstance{nullptr};
}  // namespace

// The facade is no object scripts can hold, so its members are the class
// table's functions, on the single instance.
SKIFF_DEFINE_STATIC_CLASS(AppFacade) {
  t.describe("The hub of the shell: the managers on the main object and the start-up notifications.");
  t.staticMethod(
      "MainObject", +[] { return AppFacade::Instance()->MainObject(); },
      "The main object, which carries the managers.");
  t.staticMethod(
      "Startup", +[](SceneObject* main) { AppFacade::Instance()->Startup(main); },
      "Keeps the main object and starts the start-up sequence.");
}

AppFacade::AppFacade() { InitializeFacade(); }

AppFacade* AppFacade::Instance() {
  AppFacade* f = gInstance.load(std::memory_order_acquire);
  if (!f) {
    std::lock_guard guard(StaticLock());
    f = gInstance.load(std::memory_order_relaxed);
    if (!f) {
      // Lives as long as the process.
      f = new AppFacade();
      gInstance.store(f, std::memory_order_release);
    }
  }
  return f;
}

void AppFacade::InitializeController() {
  mvc::Facade::InitializeController();
  RegisterCommand<SplashCommand>(NotiConst::SPLASH);
  RegisterCommand<PreloadCommand>(NotiConst::PRELOAD);
  RegisterCommand<StartupCommand>(NotiConst::STARTUP);
}

void AppFacade::Startup(SceneObject* main) {
  Util::Log("Facade Startup.");
  mMainObject = main;
  SendNotification(NotiConst::SPLASH);
}

Component* AppFacade::Find(const std::string& name) const {
  auto it = mManagers.find(name);
  return it == mManagers.end() ? nullptr : it->second.get();
}

void AppFacade::RemoveManager(const std::string& name) {
  auto it = mManagers.find(name);
  if (it == mManagers.end()) return;
  if (Component* c = it->second.get()) Destroy(c);
  mManagers.erase(it);
}

}  // namespace skiff::shell
