/*
 * Turns the registered canvases into an ordered list of draws. The constructor hooks two callbacks
 * into the render system: a prepare step that fits the root canvases, and a pass that collects
 * graphics, builds their meshes, flushes the font library and submits. Both start from
 * RootCanvases, which reads the hierarchy afresh on each call, so no order is cached between them.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <unordered_map>

#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/Graphic.h"

namespace skiff {
namespace {

// Higher ranks draw later, hence on top. A value outside the enum ranks with the overlays.
int ModeRank(RenderMode m) {
  switch (m) {
    case RenderMode::WorldSpace:
      return 0;
    case RenderMode::ScreenSpaceCamera:
      return 1;
    case RenderMode::ScreenSpaceOverlay:
      return 2;
  }
  return 2;
}

// Sibling indices from the top level down; top-level objects count in the
// engine's object order.
std::vector<int> HierarchyPath(const Transform* t, const std::unordered_map<const SceneObject*, int>& top) {
  std::vector<int> path;
  // Collected from the leaf up, then reversed: sibling index 1 under top-level object 2 gives 1, 2
  // and ends as {2, 1}, which sorts after {2} and before {3}.
  for (; t->parent(); t = t->parent()) path.push_back(t->GetSiblingIndex());
  auto it = top.find(t->gameObject());
  path.push_back(it == top.end() ? 0 : it->second);
  std::reverse(path.begin(), path.end());
  return path;
}

bool LiveCanvasOn(const SceneObject* o, Canvas** out) {
  for (Canvas* c : o->GetComponents<Canvas>())
    if (c->isActiveAndEnabled()) {
      *out = c;
      return true;
    }
  return false;
}

}  // namespace

UiSystem::UiSystem(Engine& engine) : mEngine(engine) {
  engine.System<EventSystem>();  // canvases take pointers from their first frame on
  RenderSystem& render = engine.System<RenderSystem>();
  // Both callbacks capture this, so the system must live as long as the render system may call
  // them.
  render.AddPrepare([this] { UpdateLayout(); });
  render.AddPass([this](RenderBackend& b, const FrameInfo& f) { Draw(b, f); });
}

void UiSystem::Register(Canvas* c) { mCanvases.Add(c); }

void UiSystem::Unregister(Canvas* c) { mCanvases.Remove(c); }

std::vector<Canvas*> UiSystem::RootCanvases() const {
  std::vector<Canvas*> roots;
  for (const auto& ref : mCanvases)
    if (Canvas* c = ref.get(); c && c->isActiveAndEnabled() && c->isRootCanvas()) roots.push_back(c);
  // A single root needs no sorting, so the walk over all scene objects is skipped.
  if (roots.size() < 2) return roots;
  std::unordered_map<const SceneObject*, int> top;
  int n = 0;
  for (const auto& o : Engine::Instance()->sceneObjects())
    if (!o->transform()->parent()) top[o.get()] = n++;
  std::vector<std::pair<std::vector<int>, Canvas*>> keyed;
  keyed.reserve(roots.size());
  for (Canvas* c : roots) keyed.emplace_back(HierarchyPath(c->transform(), top), c);
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < keyed.size(); ++i) roots[i] = keyed[i].second;
  return roots;
}

std::vector<UiDraw> UiSystem::DrawOrder() const {
  struct Keyed {
    UiDraw draw;
    int rank;
  };
  std::vector<Keyed> all;
  for (Canvas* root : RootCanvases()) {
    const int rank = ModeRank(root->renderMode);
    // Depth first in sibling order, with the canvas in charge at each level.
    std::vector<std::pair<const SceneObject*, Canvas*>> stack{{root->gameObject(), root}};
    while (!stack.empty()) {
      // Copied rather than referenced, as pop_back destroys the entry.
      auto [o, canvas] = stack.back();
      stack.pop_back();
      // Children are pushed further down, so this drops the whole subtree.
      if (!o->activeSelf()) continue;
      Canvas* own = nullptr;
      // A live canvas here takes over this object's graphics and its subtree; a disabled one
      // leaves them to the canvas above.
      if (LiveCanvasOn(o, &own)) canvas = own;
      const int order = canvas->renderOrder();
      for (Graphic* g : o->GetComponents<Graphic>())
        if (g->isActiveAndEnabled()) all.push_back({{g, canvas, order}, rank});
      const auto& kids = o->transform()->children();
      // Pushed in reverse so the first child is popped first: children A, B, C go on as C, B, A,
      // and A's subtree is finished before B starts.
      for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.emplace_back((*it)->gameObject(), canvas);
    }
  }
  std::stable_sort(all.begin(), all.end(), [](const Keyed& a, const Keyed& b) {
    // Rank comes from the root's render mode and outweighs order: an overlay at order -5 still
    // follows a camera canvas at 10. The stable sort keeps the walk's order on ties.
    if (a.rank != b.rank) return a.rank < b.rank;
    return a.draw.order < b.draw.order;
  });
  std::vector<UiDraw> out;
  out.reserve(all.size());
  for (const Keyed& k : all) out.push_back(k.draw);
  return out;
}

void UiSystem::Layout(Canvas* c) {
  if (!c || !c->isActiveAndEnabled() || !c->isRootCanvas()) return;
  for (CanvasScaler* s : c->gameObject()->GetComponents<CanvasScaler>())
    if (s->isActiveAndEnabled()) {
      // The first enabled scaler does the fitting, and UpdateRootRect is then not reached.
      s->Apply();
      return;
    }
  c->UpdateRootRect();
}

void UiSystem::UpdateLayout() {
  for (Canvas* c : RootCanvases()) Layout(c);
}

void UiSystem::Draw(RenderBackend& backend, const FrameInfo&) {
  // Every mesh first, so the glyphs they added are in the atlases before
  // the backend sees a draw.
  std::vector<DrawItem> items;
  for (const UiDraw& d : DrawOrder()) {
    DrawItem item;
    if (!d.graphic->BuildDraw(item, *d.canvas)) continue;
    item.sortingOrder = d.order;
    items.push_back(std::move(item));
  }
  mEngine.System<FontLibrary>().Flush();
  for (const DrawItem& item : items) backend.Draw(item);
}

}  // namespace skiff
