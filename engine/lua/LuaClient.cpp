/*
 * Builds the script state step by step and takes it down in reverse concern. Teardown is shared by
 * the quit and destroy hooks and the destructor, so whichever runs first does the work and later
 * calls find no state and return.
 */
#include "engine/lua/LuaClient.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/task/Task.h"

namespace skiff {

SKIFF_DEFINE_TYPE(LuaClient, Behaviour::StaticType()) { t.describe("Owns the script state"); }

LuaClient::~LuaClient() { Teardown(); }

std::unique_ptr<LuaFileLoader> LuaClient::InitLoader() { return std::make_unique<LuaFileLoader>(); }

void LuaClient::CreateState() {
  std::unique_ptr<LuaFileLoader> loader = InitLoader();
  mState = std::make_unique<LuaState>();
  mState->SetLoader(std::move(loader));
  // Scripts may destroy this component or its object from inside the state.
  mState->PinWhileRunning(this);
  mState->PinWhileRunning(gameObject());
  OpenLibs();
  // Drops whatever OpenLibs left on the Lua stack, so binding starts from index 0.
  lua_settop(mState->L(), 0);
  mState->Bind(this);
  LoadLuaFiles();
  mSceneListener = SceneManager::OnSceneLoaded([this](int) {
    if (levelLoaded) levelLoaded.Call();
  });
}

bool LuaClient::StartState() { return mState && mState->Start(); }

void LuaClient::StartLooper() {
  if (!mState || !gameObject()) return;
  // A repeated call reuses the ticker and only hands it the current state.
  if (!mLooper) mLooper = ObjectRef<LuaTicker>(gameObject()->AddComponent<LuaTicker>());
  mLooper->SetState(mState.get());
}

void LuaClient::Teardown() {
  if (!mState) return;
  OnTeardown();
  if (mSceneListener >= 0) SceneManager::RemoveListener(mSceneListener);
  mSceneListener = -1;
  // Released while the state it refers to still exists.
  levelLoaded.Dispose();
  // The ticker was given a raw state pointer, so it lets go before the state is freed.
  if (LuaTicker* looper = mLooper.get()) {
    looper->Clear();
    Destroy(looper);
  }
  mLooper.reset();
  mState.reset();  // stops the script waits too, and drops the loader
}

}  // namespace skiff
