#pragma once
#include "engine/core/Engine.h"
#include "engine/core/ObjectRefList.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutGroup.h"

namespace skiff {

// Runs the enabled layout groups and size fitters once a frame, before the
// UI is drawn, and only those that are dirty: what they read changed since
// their last run. Fitters run first, deepest first (a child's size before
// its parent's group reads it); then groups, outermost first.
class LayoutSystem : public EngineSystem {
 public:
  explicit LayoutSystem(Engine& engine);
  void Add(LayoutGroup* g) { mGroups.Add(g); }
  void Remove(LayoutGroup* g) { mGroups.Remove(g); }
  void Add(ContentSizeFitter* f) { mFitters.Add(f); }
  void Remove(ContentSizeFitter* f) { mFitters.Remove(f); }
  // Runs what is dirty now.
  void Update();

 private:
  ObjectRefList<LayoutGroup> mGroups;
  ObjectRefList<ContentSizeFitter> mFitters;
};

}  // namespace skiff
