// Exit and repair: the game restarts inside the running process. Scene 0 is
// loaded again (the main object and its managers survive), the script state
// is built anew and the pipeline runs again from the configuration step.
#include <filesystem>
#include <system_error>

#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "shell/assets/AssetManager.h"
#include "shell/core/AppConst.h"
#include "shell/core/AppFacade.h"
#include "shell/core/PreloadMediator.h"
#include "shell/core/PreloadView.h"
#include "shell/screen/LayerManager.h"
#include "shell/script/LuaManager.h"
#include "shell/update/GameManager.h"
#include "shell/util/Util.h"

namespace skiff::shell {

void GameManager::ExitGame() {
  Util::Log("Exit Game...");
  // A second exit before the scene reload has finished restarts once.
  if (mSceneListener < 0) mSceneListener = SceneManager::OnSceneLoaded([this](int scene) { OnSceneLoaded(scene); });
  // Scripts call this from inside the state that the restart replaces, so
  // the scene switch waits for the end of the frame.
  StartTask(this, ReloadFirstScene());
}

Task GameManager::ReloadFirstScene() {
  co_await EndOfFrame();
  SceneManager::LoadScene(0);
}

void GameManager::RepairGame() {
  Util::Log("Repair Game...");
  std::error_code ec;
  for (const char* manifest : {"version.txt", "xversion.txt"}) {
    const std::filesystem::path file = AppConst::CachePath() + manifest;
    if (std::filesystem::exists(file, ec)) std::filesystem::remove(file, ec);
  }
  ExitGame();
}

void GameManager::OnSceneLoaded(int) {
  if (mSceneListener >= 0) SceneManager::RemoveListener(mSceneListener);
  mSceneListener = -1;
  StartTask(this, RestartGame());
}

Task GameManager::RestartGame() {
  AppFacade* app = AppFacade::Instance();
  if (auto* lua = app->GetManager<LuaManager>()) co_await lua->Restart();

  LayerManager* layers = app->GetManager<LayerManager>();
  if (layers) layers->Initialize();
  co_await NextFrame();

  auto* view = Util::AddChild<PreloadView>(layers ? layers->UIRoot() : nullptr, Resources::Load("PreloadView"));
  app->RemoveMediator(PreloadMediator::NAME);
  app->RegisterMediator(std::make_unique<PreloadMediator>(view));
  co_await NextFrame();

  if (auto* assets = app->GetManager<AssetManager>()) assets->UnloadAllAssetBundle(true);
  co_await NextFrame();

  Util::CollectGarbage();
  co_await NextFrame();

  co_await LoadConfig();
}

}  // namespace skiff::shell
