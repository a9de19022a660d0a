/*
 * Ties the lists of open bundles and kept assets to the engine's lifetime.
 */
#include "engine/assets/LoadedBundles.h"

#include "engine/assets/AssetBundle.h"

namespace skiff {

LoadedBundles::~LoadedBundles() {
  // A bundle may outlive the engine and must not keep a pointer to these lists.
  for (AssetBundle* b : open) b->mLists = nullptr;
  open.clear();
  DestroyKept();
}

LoadedBundles* LoadedBundles::OfEngine() {
  Engine* e = Engine::Instance();
  return e ? &e->System<LoadedBundles>() : nullptr;
}

void LoadedBundles::DestroyKept() {
  while (!kept.empty()) kept.pop_back();
}

}  // namespace skiff
