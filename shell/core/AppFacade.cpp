#include "shell/core/AppFacade.h"

#include <atomic>

#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "shell/core/AppConst.h"
#include "shell/core/Config.h"
#include "shell/core/LuaConst.h"
#include "shell/core/NotiConst.h"

namespace skiff::shell {
namespace {
std::atomic<AppFacade*> gInstance{nullptr};
std::atomic<AppFacade::CommandInstaller> gInstaller{nullptr};
// Whether the running engine holds a FacadeLifetime.
std::atomic<bool> gBound{false};

// Lives as long as the engine the facade was first used with; its end (after
// every object of that engine is gone) resets the facade, so no mediator,
// command, manager or value outlives the engine it belonged to.
class FacadeLifetime : public EngineSystem {
 public:
  explicit FacadeLifetime(Engine&) { gBound = true; }
  ~FacadeLifetime() override {
    if (AppFacade* f = gInstance.load(std::memory_order_acquire)) f->Reset();
    gBound = false;
  }
};
}  // namespace

// The facade is no object scripts can hold: scripts see the single instance
// as the class table, so AppFacade.Instance.MainObject and
// AppFacade.Instance:Startup(go) read as they would on an instance.
SKIFF_DEFINE_STATIC_CLASS(AppFacade) {
  t.describe("The hub of the shell: the managers on the main object and the start-up notifications.");
  t.staticProperty(
      "Instance", +[] { return AppFacade::Instance(); }, nullptr, "The single facade.");
  t.staticProperty(
      "MainObject", +[] { return AppFacade::Instance()->MainObject(); }, nullptr,
      "The main object, which carries the managers.");
  t.staticMethod(
       "Startup", +[](AppFacade* facade, SceneObject* main) { facade->Startup(main); },
       "Keeps the main object and starts the start-up sequence (AppFacade.Instance:Startup(go)).")
      .params("self", "main");
  t.staticMethod(
       "Startup", +[](SceneObject* main) { AppFacade::Instance()->Startup(main); })
      .params("main");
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
  f->BindToEngine();
  return f;
}

void AppFacade::BindToEngine() {
  if (gBound.load(std::memory_order_acquire)) return;
  // Engine systems belong to the main thread, as every use of the facade
  // with an engine does (workers never touch it).
  if (Engine* engine = Engine::Instance()) engine->System<FacadeLifetime>();
}

void AppFacade::InstallCommands(CommandInstaller installer) {
  gInstaller = installer;
  if (AppFacade* f = gInstance.load(std::memory_order_acquire); f && installer) installer(*f);
}

void AppFacade::InitializeController() {
  mvc::Facade::InitializeController();
  if (CommandInstaller installer = gInstaller.load()) installer(*this);
}

void AppFacade::Reset() {
  mMainObject.reset();
  mManagers.clear();
  AppConst::Reset();
  Config::dict.clear();
  LuaConst::Reset();
  mvc::Facade::Reset();
}

void AppFacade::Startup(SceneObject* main) {
  // Util::Log's rule (info only while logging is on); util sits above core.
  if (AppConst::IsLogger) Console::Log("Facade Startup.");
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
