#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/ScrollView.h"

namespace skiff::shell {

// A virtualised list on a scroll view's content: a pool of item views, as
// many as fit in the visible area plus one line, moved to the other end of
// the pool as they leave it and bound to the entry of their new place.
//
// Each view keeps an integer slot (the 0-based data index it shows); its
// position follows from the slot. Views only ever move by whole pool spans,
// so view k keeps slots k, k + n, k + 2n, ... and no two views share one.
// A scroll event moves each view by as many spans as bring it within half a
// span of the visible centre (a jump or a fling may cross many), clamped to
// slots 0 ... N - 1, and binds it once. onUpdate gets slot + 1.
//
// Work asked for from inside onCreate or onUpdate (a script changing the
// count while it is being called) runs after the pass that called it.
class UILayout : public Behaviour {
  SKIFF_OBJECT(UILayout)
 public:
  static constexpr int32_t DEFAULT_POOL_LIMIT = 4096;

  std::function<void(SceneObject*)> onCreate;
  std::function<void(SceneObject*, int32_t)> onUpdate;
  RectOffset padding;
  int32_t poolLimit = DEFAULT_POOL_LIMIT;  // the most item views one layout makes

  int32_t DataCount() const { return mDataCount; }
  // Only stores N (negative counts are 0); Refresh or Rebuild lays it out.
  void setDataCount(int32_t n);
  SceneObject* ItemRenderer() const { return mItemRenderer.get(); }
  void setItemRenderer(SceneObject* templ);

  void SetDataCount(int32_t n);
  void InvalidateData();
  void InvalidateRender();
  void InvalidateBounds();
  void Refresh();
  void Rebuild();
  void Clear();

  // The pool, in creation order, and the slot each view shows.
  int poolSize() const { return static_cast<int>(mChildren.size()); }
  RectTransform* Item(int k) const;
  int64_t SlotOf(int k) const { return k >= 0 && k < poolSize() ? mSlots[k] : -1; }
  ScrollView* scrollView() const { return mScroll.get(); }

  void OnStart() override;
  void OnDestroy() override;

 protected:
  // What the concrete layouts tell the shared passes.
  struct Lines {
    bool vertical = true;  // the scroll axis
    int limit = 1;         // slots per line (grid columns or rows)
    double step = 0;       // line spacing along the scroll axis
    double cross = 1;      // cell spacing across (grids), must be above 0 too
    double padStart = 0;   // padding before the first line
  };
  virtual Lines LineGeometry() const = 0;
  // The anchored position of the view showing `slot`.
  virtual Vector2 SlotPosition(int64_t slot) const = 0;
  // The item anchors and pivot; the content's too.
  virtual Vector2 ItemAnchor() const = 0;
  virtual Vector2 ContentPivot() const = 0;

  // Base start: finds the scroll view, sets its axes, validates. False when
  // the layout stays inert.
  bool StartBase(bool horizontal, bool vertical);
  virtual Vector3 CalculateCenter();
  virtual int CalculateChindrenCount() = 0;
  virtual float CalculateExtents() = 0;
  virtual void CalculateBounds() = 0;
  virtual void UpdateContent();
  virtual void ResetContent();
  virtual void RefreshContent();
  virtual void UpdateItem(RectTransform* item, int64_t index);

  // Helpers for the concrete layouts.
  bool GeometryValid() const;
  float VisibleSize(int axis) const;
  // ⌈visible / step⌉ + 1 lines of `limit`, capped.
  int PoolCount(double visible, double step, int limit) const;
  void SetContentSize(int axis, double size);
  static int ClampLimit(int limit) { return limit < 1 ? 1 : limit; }

  ObjectRef<ScrollView> mScroll;
  ObjectRef<RectTransform> mScrollTrans;
  ObjectRef<RectTransform> mContent;
  int32_t mDataCount = 0;
  ObjectRef<SceneObject> mItemRenderer;
  bool mIsStart = false;
  bool mInvalidateRender = false;
  bool mInvalidateData = false;
  std::vector<ObjectRef<RectTransform>> mChildren;

 private:
  void OnClipMove();
  void ValidateRender();
  void ValidateData();
  void CreateChildren();
  void ClearChildren();
  void Cull();
  // Brings every active view within half a span of the centre; binds the
  // moved ones, or all of them with `bindAll`.
  void Place(bool bindAll);
  // Runs `op` now, or after the running pass when called from inside one.
  void Run(std::function<void()> op);
  std::string Who() const;

  std::vector<int64_t> mSlots;
  uint64_t mClipListener = 0;
  bool mInert = false;
  int mBusy = 0;
  std::vector<std::function<void()>> mDeferred;
};

}  // namespace skiff::shell
