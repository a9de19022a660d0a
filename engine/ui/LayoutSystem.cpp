#include "engine/ui/LayoutSystem.h"

#include <algorithm>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/UiSystem.h"

namespace skiff {
namespace {

int Depth(const Component* c) {
  int d = 0;
  for (const Transform* t = c->gameObject()->transform(); t->parent(); t = t->parent()) ++d;
  return d;
}

template <class T>
std::vector<T*> Dirty(const ObjectRefList<T>& list) {
  std::vector<T*> out;
  for (const ObjectRef<T>& r : list) {
    T* c = r.get();
    if (c && c->isActiveAndEnabled() && (c->dirty() || c->Signature() != c->lastSignature())) out.push_back(c);
  }
  return out;
}

}  // namespace

LayoutSystem::LayoutSystem(Engine& engine) {
  engine.System<UiSystem>();  // the canvases are fitted to the screen first
  engine.System<RenderSystem>().AddPrepare([this] { Update(); });
}

void LayoutSystem::Update() {
  std::vector<ContentSizeFitter*> fitters = Dirty(mFitters);
  std::stable_sort(fitters.begin(), fitters.end(),
                   [](const ContentSizeFitter* a, const ContentSizeFitter* b) { return Depth(a) > Depth(b); });
  for (ContentSizeFitter* f : fitters) f->Rebuild();
  // Groups read the sizes the fitters just set.
  std::vector<LayoutGroup*> groups = Dirty(mGroups);
  std::stable_sort(groups.begin(), groups.end(),
                   [](const LayoutGroup* a, const LayoutGroup* b) { return Depth(a) < Depth(b); });
  for (LayoutGroup* g : groups) g->Rebuild();
  // A group that resized a child with a fitter or a group of its own makes
  // them dirty again; they settle at the next frame.
}

}  // namespace skiff
