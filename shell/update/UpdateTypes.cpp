/*
 * Asks both manager classes for their static type, the thread manager's first.
 */
#include "shell/update/UpdateTypes.h"

#include "shell/update/GameManager.h"
#include "shell/update/ThreadManager.h"

namespace skiff::shell {
void RegisterUpdateTypes() {
  ThreadManager::StaticType();
  GameManager::StaticType();
}
}  // namespace skiff::shell
