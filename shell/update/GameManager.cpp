#include "shell/update/GameManager.h"

#include "engine/core/Engine.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(GameManager, Manager::StaticType()) {}

void GameManager::OnCreate() { DontDestroyOnLoad(gameObject()); }

}  // namespace skiff::shell
