#include "engine/render/RenderSystem.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace skiff {

RenderSystem::RenderSystem(Engine& engine) : mBackend(std::make_unique<NullRenderBackend>()) {
  engine.AddHook(FramePhase::Render, "Render", [this] { RenderFrame(); });
}

RenderSystem::~RenderSystem() = default;

void RenderSystem::SetBackend(std::unique_ptr<RenderBackend> backend) {
  mBackend = backend ? std::move(backend) : std::make_unique<NullRenderBackend>();
}

void RenderSystem::SetSortingLayers(std::vector<std::string> names) {
  if (std::find(names.begin(), names.end(), "Default") == names.end()) names.push_back("Default");
  mLayers = std::move(names);
}

int RenderSystem::SortingLayerValue(const std::string& name) const {
  auto it = std::find(mLayers.begin(), mLayers.end(), name);
  if (it == mLayers.end()) it = std::find(mLayers.begin(), mLayers.end(), "Default");
  return static_cast<int>(it - mLayers.begin());
}

void RenderSystem::Register(Renderer* r) { mRenderers.Add(r); }

void RenderSystem::Unregister(Renderer* r) { mRenderers.Remove(r); }

std::vector<Renderer*> RenderSystem::SortedRenderers() const {
  struct Key {
    Renderer* r;
    int layer;
    int order;
    float z;
  };
  std::vector<Key> keys;
  for (const auto& ref : mRenderers) {
    Renderer* r = ref.get();
    if (!r || !r->isActiveAndEnabled()) continue;
    keys.push_back({r, SortingLayerValue(r->sortingLayerName), r->sortingOrder, r->transform()->position().z});
  }
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    return a.z > b.z;
  });
  std::vector<Renderer*> out;
  out.reserve(keys.size());
  for (const Key& k : keys) out.push_back(k.r);
  return out;
}

void RenderSystem::RenderFrame() {
  for (size_t i = 0; i < mPrepare.size(); ++i) mPrepare[i]();
  FrameInfo info;
  info.screenWidth = Screen::width();
  info.screenHeight = Screen::height();
  info.camera = Camera::main();
  if (info.camera) info.clearColor = info.camera->backgroundColor;
  info.frame = Time::frameCount();
  RenderBackend& backend = *mBackend;
  backend.BeginFrame(info);
  for (Renderer* r : SortedRenderers()) {
    DrawItem item;
    if (!r->BuildDraw(item)) continue;
    item.name = r->gameObject()->name();
    item.objectId = r->GetInstanceID();
    item.type = r->GetTypeInfo() ? r->GetTypeInfo()->name : std::string();
    item.sortingLayer = SortingLayerValue(r->sortingLayerName);
    item.sortingOrder = r->sortingOrder;
    backend.Draw(item);
  }
  for (size_t i = 0; i < mPasses.size(); ++i) mPasses[i](backend, info);
  backend.EndFrame();
}

}  // namespace skiff
