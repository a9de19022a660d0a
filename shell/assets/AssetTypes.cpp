/*
 * Registers the two manager types by calling StaticType on each; the results are not used.
 */
#include "shell/assets/AssetTypes.h"

#include "shell/assets/AssetManager.h"
#include "shell/assets/PoolManager.h"

namespace skiff::shell {
void RegisterAssetTypes() {
  AssetManager::StaticType();
  PoolManager::StaticType();
}
}  // namespace skiff::shell
