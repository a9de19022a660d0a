#pragma once
// The script host: owns the one Lua state (through the binding's client
// component), opens the script bundles, runs "main.lua" and its "main",
// forwards pause and resume, hands out script functions by name, and can
// build the state anew for a restart. LuaConst's switches decide, when a
// state is built, whether the socket libraries and the remote debugger are
// there.
#include "engine/lua/LuaClient.h"
#include "engine/task/Task.h"
#include "shell/core/IManager.h"
#include "shell/script/LuaLoader.h"

namespace skiff::shell {

class LuaManager : public LuaClient, public IManager {
  SKIFF_OBJECT(LuaManager)
 public:
  // The module name of the remote debugger, loadable while
  // LuaConst::openLuaDebugger is on when the state is built.
  static constexpr const char* DEBUGGER_MODULE = "mobdebug";

  // Opens the script bundles, starts the state, runs main.lua and "main",
  // starts the ticker. Logged failures: missing luaconfig.ab, main.lua or
  // "main", or an error in either, stop here (and the start-up with them).
  void Initialize() override;
  // Whether the last Initialize ran "main" and started the ticker.
  bool IsInitialized() const override { return mStarted; }
  // The handle of a global or dotted script function; null (logged by the
  // binding) when there is no state or no such function. The caller owns it.
  LuaFunction GetFunction(const std::string& name);
  // Tears the state down, waits a frame, builds it anew, waits a frame.
  Task Restart();
  // The same, from the end of this frame (the scripts' Restart).
  Task RestartAtEndOfFrame();

  LuaLoader* luaLoader = nullptr;
  LuaFunction appPaused;
  LuaFunction appResume;

 protected:
  std::unique_ptr<LuaFileLoader> InitLoader() override;
  void OpenLibs() override;
  void StartMain() override;
  void OnTeardown() override;
  void OnPause(bool paused) override;

 private:
  bool mMainRan = false;
  bool mStarted = false;
};

}  // namespace skiff::shell
