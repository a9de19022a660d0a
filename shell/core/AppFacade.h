#pragma once
// The hub of the shell: the manager registry on the main object and the
// notifications that drive start-up.
#include <map>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/ScriptArg.h"
#include "engine/mvc/Facade.h"
#include "shell/core/IManager.h"

namespace skiff::shell {

class AppFacade : public mvc::Facade {
  SKIFF_STATIC_CLASS(AppFacade)

 public:
  // The single facade, created on first use (safe from any thread). The
  // first use on the main thread while an engine runs ties the facade to
  // that engine: its teardown resets the facade (see Reset).
  static AppFacade* Instance();
  SceneObject* MainObject() const { return mMainObject.get(); }

  // Registers the start-up commands. The layer above this module installs
  // it once (RegisterShell), before the facade is used; it then runs in the
  // controller step of every initialisation, so a new or reset facade
  // always has the commands. Installing it when the facade exists runs it
  // at once.
  using CommandInstaller = void (*)(AppFacade& facade);
  static void InstallCommands(CommandInstaller installer);

  // Logs "Facade Startup.", keeps `main` as the main object, sends "Splash".
  void Startup(SceneObject* main);

  // The manager of type T, added to the main object when absent. Its
  // creation hook runs inside this call.
  template <class T>
  T* AddManager() {
    const std::string& name = T::StaticType()->name;
    if (Component* c = Find(name)) return dynamic_cast<T*>(c);
    SceneObject* main = MainObject();
    if (!main) return nullptr;
    T* m = main->AddComponent<T>();
    mManagers[name] = ObjectRef<Component>(m);
    return m;
  }
  template <class T>
  T* GetManager() const {
    return dynamic_cast<T*>(Find(T::StaticType()->name));
  }
  template <class T>
  void RemoveManager() {
    RemoveManager(T::StaticType()->name);
  }
  IManager* GetManager(const std::string& name) const { return dynamic_cast<IManager*>(Find(name)); }
  void RemoveManager(const std::string& name);
  size_t managerCount() const { return mManagers.size(); }

  // Back to the state of a new process: no main object, no managers, no
  // mediators, only the start-up commands; AppConst, Config and LuaConst
  // hold their values at start again. Registrations refer to the objects of
  // one engine, so the teardown of the engine the facade is tied to runs it.
  void Reset() override;

 protected:
  void InitializeController() override;

 private:
  AppFacade();
  Component* Find(const std::string& name) const;
  // Ties the facade to the running engine unless it already is.
  void BindToEngine();
  ObjectRef<SceneObject> mMainObject;
  std::map<std::string, ObjectRef<Component>> mManagers;
};

}  // namespace skiff::shell

namespace skiff {
// The facade as a script value: its class table, which stands for the one
// instance.
template <>
struct ScriptArg<shell::AppFacade*> : ScriptArgSupported {
  static bool Fits(const ScriptStack& s, int i) {
    return s.TypeAt(i) == ScriptType::Class && s.ClassAt(i) == shell::AppFacade::StaticType();
  }
  static shell::AppFacade* Get(const ScriptStack&, int) { return shell::AppFacade::Instance(); }
  static void Push(ScriptStack& s, const shell::AppFacade* facade) {
    if (facade)
      s.PushClass(shell::AppFacade::StaticType());
    else
      s.PushNil();
  }
  static std::string Name() { return "AppFacade"; }
};
}  // namespace skiff
