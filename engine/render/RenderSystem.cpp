/*
 * Runs one backend frame per Render phase: prepare steps, then the sorted world renderers part by
 * part, then the added passes. Renderers enter and leave through Register and Unregister, and the
 * order is worked out afresh each frame from their current layer, order and position. A backend is
 * present from construction on, so drawing and texture uploads need no null check.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>

#include "engine/assets/TextureUploads.h"
#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace skiff {

RenderSystem::RenderSystem(Engine& engine)
    : mBackend(std::make_unique<NullRenderBackend>()), mUploads(&engine.System<TextureUploads>()) {
  engine.AddHook(FramePhase::Render, "Render", [this] { RenderFrame(); });
  // Looks mBackend up at each call, so uploads follow a later SetBackend without being hooked up
  // again.
  mUploads->SetUpload([this](const Texture& t, uint64_t from, int first, int count) {
    mBackend->UpdateTextureRows(t, from, first, count);
  });
}

// The uploads system was made before this one and goes after it.
RenderSystem::~RenderSystem() { mUploads->SetUpload(nullptr); }

void RenderSystem::SetBackend(std::unique_ptr<RenderBackend> backend) {
  mBackend = backend ? std::move(backend) : std::make_unique<NullRenderBackend>();
}

void RenderSystem::SetSortingLayers(std::vector<std::string> names) {
  if (std::find(names.begin(), names.end(), "Default") == names.end()) names.push_back("Default");
  mLayers = std::move(names);
}

// The value is the name's place in the list, so it changes when the list does. With Back, Default,
// Front, the name Front gives 2 and an unknown name gives 1. The second search succeeds because
// SetSortingLayers keeps "Default" in the list.
int RenderSystem::SortingLayerValue(const std::string& name) const {
  auto it = std::find(mLayers.begin(), mLayers.end(), name);
  if (it == mLayers.end()) it = std::find(mLayers.begin(), mLayers.end(), "Default");
  return static_cast<int>(it - mLayers.begin());
}

void RenderSystem::Register(Renderer* r) { mRenderers.Add(r); }

void RenderSystem::Unregister(Renderer* r) { mRenderers.Remove(r); }

void RenderSystem::RankHierarchy() const {
  // Depth first, top-level objects in the engine's order, later siblings
  // after earlier ones: the order a hierarchy view lists them in.
  mRanks.clear();
  uint32_t next = 0;
  std::vector<const Transform*> stack;
  for (const auto& o : Engine::Instance()->sceneObjects()) {
    // Children are reached through their parents below; starting from them too would rank them
    // twice.
    if (o->transform()->parent()) continue;
    stack.push_back(o->transform());
    while (!stack.empty()) {
      const Transform* t = stack.back();
      stack.pop_back();
      mRanks[t] = next++;
      const auto& kids = t->children();
      // Pushed last to first, so the first child is popped next and its whole subtree is ranked
      // before its sibling.
      for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
    }
  }
}

std::vector<Renderer*> RenderSystem::SortedRenderers() const {
  struct Key {
    Renderer* r;
    int layer;
    int order;
    float z;
    uint32_t rank;
  };
  std::vector<Key> keys;
  for (const auto& ref : mRenderers) {
    Renderer* r = ref.get();
    if (!r || !r->isActiveAndEnabled()) continue;
    keys.push_back({r, SortingLayerValue(r->sortingLayerName), r->sortingOrder, r->transform()->position().z, 0});
  }
  auto before = [](const Key& a, const Key& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    // A larger z is farther away and goes first, so nearer renderers cover it.
    return a.z > b.z;
  };
  std::stable_sort(keys.begin(), keys.end(), before);
  // Equal keys draw in hierarchy order; working that out walks the whole
  // scene, so only when some keys tie.
  bool tie = false;
  // In sorted keys, a neighbour that is not strictly before the next one equals it, so checking
  // adjacent pairs finds any tie.
  for (size_t i = 1; i < keys.size() && !tie; ++i) tie = !before(keys[i - 1], keys[i]);
  if (tie) {
    RankHierarchy();
    for (Key& k : keys) k.rank = mRanks[k.r->transform()];
    std::stable_sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
      if (before(a, b)) return true;
      if (before(b, a)) return false;
      return a.rank < b.rank;
    });
  }
  std::vector<Renderer*> out;
  out.reserve(keys.size());
  for (const Key& k : keys) out.push_back(k.r);
  return out;
}

void RenderSystem::RenderFrame() {
  // These come before the screen size, camera and renderer order are read, so what they change
  // shows in this same frame.
  for (size_t i = 0; i < mPrepare.size(); ++i) mPrepare[i]();
  FrameInfo info;
  info.screenWidth = Screen::width();
  info.screenHeight = Screen::height();
  info.camera = Camera::main();
  if (info.camera) info.clearColor = info.camera->backgroundColor;
  info.frame = Time::frameCount();
  // Held until EndFrame, so a pass must not call SetBackend: that would destroy the backend still
  // in use here.
  RenderBackend& backend = *mBackend;
  backend.BeginFrame(info);
  DrawItem& item = mItem;
  for (Renderer* r : SortedRenderers()) {
    const int parts = r->drawParts();
    for (int part = 0; part < parts; ++part) {
      // One item serves every draw; without this, quads or a clip rect from the previous part
      // would carry over.
      item.Reset();
      if (!r->BuildDrawPart(item, part)) continue;
      item.name = r->gameObject()->name();
      item.objectId = r->GetInstanceID();
      item.type = r->GetTypeInfo() ? r->GetTypeInfo()->name : std::string();
      item.sortingLayer = SortingLayerValue(r->sortingLayerName);
      item.sortingOrder = r->sortingOrder;
      backend.Draw(item);
    }
  }
  // After the world, so that passes draw on top of it.
  for (size_t i = 0; i < mPasses.size(); ++i) mPasses[i](backend, info);
  backend.EndFrame();
}

}  // namespace skiff
