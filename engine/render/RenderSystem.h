#pragma once
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/ObjectRefList.h"
#include "engine/render/backends/null/NullRenderBackend.h"

namespace skiff {

class Renderer;
class Transform;
class TextureUploads;

// Runs the engine's Render phase: first the prepare steps other modules
// added (UI layout), then the world's renderers, then the added passes (UI
// canvases) in the order they were added, all into one backend frame.
class RenderSystem : public EngineSystem {
 public:
  explicit RenderSystem(Engine& engine);
  ~RenderSystem() override;

  // Replaces the backend (between frames); null puts a fresh
  // NullRenderBackend back.
  void SetBackend(std::unique_ptr<RenderBackend> backend);
  RenderBackend& backend() { return *mBackend; }
  // The installed backend when it is the recording one, else null.
  NullRenderBackend* nullBackend() { return dynamic_cast<NullRenderBackend*>(mBackend.get()); }

  // Sorting layers in drawing order. "Default" is kept (appended when the
  // list lacks it); unknown names draw on "Default".
  void SetSortingLayers(std::vector<std::string> names);
  const std::vector<std::string>& sortingLayers() const { return mLayers; }
  int SortingLayerValue(const std::string& name) const;

  using Pass = std::function<void(RenderBackend&, const FrameInfo&)>;
  void AddPrepare(std::function<void()> step) { mPrepare.push_back(std::move(step)); }
  void AddPass(Pass pass) { mPasses.push_back(std::move(pass)); }

  void Register(Renderer* r);
  void Unregister(Renderer* r);
  // The enabled renderers in drawing order: by sorting layer, then
  // sortingOrder, then distance along +z (farther first), then hierarchy
  // order (depth first, later siblings on top).
  std::vector<Renderer*> SortedRenderers() const;

  // One Render phase; the engine calls it each frame.
  void RenderFrame();

 private:
  std::unique_ptr<RenderBackend> mBackend;
  TextureUploads* mUploads;
  std::vector<std::string> mLayers{"Default"};
  std::vector<std::function<void()>> mPrepare;
  std::vector<Pass> mPasses;
  void RankHierarchy() const;

  ObjectRefList<Renderer> mRenderers;
  // Kept across frames so that steady frames do not allocate.
  DrawItem mItem;
  mutable std::unordered_map<const Transform*, uint32_t> mRanks;
};

}  // namespace skiff
