#pragma once
// The bundles open in one engine and the assets that outlived their bundle
// through Unload(false). An engine system: both lists go with the engine,
// so nothing one engine loaded is seen by the next.
#include <memory>
#include <vector>

#include "engine/core/Engine.h"

namespace skiff {

class AssetBundle;

class LoadedBundles final : public EngineSystem {
 public:
  explicit LoadedBundles(Engine&) {}
  // Destroys the kept assets; bundles still open stop using these lists.
  ~LoadedBundles() override;
  LoadedBundles(const LoadedBundles&) = delete;
  LoadedBundles& operator=(const LoadedBundles&) = delete;

  // The running engine's lists; null when no engine runs (a bundle opened
  // then is on no list and keeps nothing past its unload).
  static LoadedBundles* OfEngine();

  // Destroys the kept assets, the last first: later entries may point at
  // earlier ones (a sprite at its texture).
  void DestroyKept();

  std::vector<AssetBundle*> open;             // in load order
  std::vector<std::unique_ptr<Object>> kept;  // in the order they were kept
};

}  // namespace skiff
