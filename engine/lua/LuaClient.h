#pragma once
// The component that owns the script state: it creates the state when it is
// created (loader, libraries, bindings, waits), starts it on request and
// tears it down when it goes. The script host derives from it and fills in
// the steps.
#include <memory>

#include "engine/core/Component.h"
#include "engine/lua/LuaFileLoader.h"
#include "engine/lua/LuaFunction.h"
#include "engine/lua/LuaState.h"
#include "engine/lua/LuaTicker.h"

namespace skiff {

class LuaClient : public Behaviour {
  SKIFF_OBJECT(LuaClient)
 public:
  ~LuaClient() override;
  LuaState* state() const { return mState.get(); }
  LuaTicker* looper() const { return mLooper.get(); }
  bool hasState() const { return mState != nullptr; }

 protected:
  void OnCreate() override { CreateState(); }
  void OnDestroy() override { Teardown(); }
  void OnQuit() override { Teardown(); }

  // The steps a host fills in. InitLoader makes the loader the state reads
  // scripts with (kept by the state).
  virtual std::unique_ptr<LuaFileLoader> InitLoader();
  virtual void OpenLibs() {}
  virtual void LoadLuaFiles() {}
  virtual void StartMain() {}
  // Tells the host the state is going (before it goes).
  virtual void OnTeardown() {}

  // Makes the state and gives it its loader, opens the libraries, binds the
  // types and the waits, subscribes to scene loads.
  void CreateState();
  // Logs "LuaState start" and runs the binding's start-up script.
  bool StartState();
  // Adds the ticker to this object and gives it the state.
  void StartLooper();
  // Ends the state: unsubscribes, stops the ticker, disposes the handles and
  // the state with its loader. Nothing when there is no state.
  void Teardown();

  LuaFileLoader* loader() const { return mState ? mState->loader() : nullptr; }
  // The scene-load handle; the binding calls it on scene loads when set.
  LuaFunction levelLoaded;

 private:
  std::unique_ptr<LuaState> mState;
  ObjectRef<LuaTicker> mLooper;
  int mSceneListener = -1;
};

}  // namespace skiff
