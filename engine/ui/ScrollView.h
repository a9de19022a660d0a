#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/EventHandlers.h"

namespace skiff {

class Scrollbar;

enum class MovementType { Unrestricted, Elastic, Clamped };

// Moves a content rect under a viewport (its own rect without one) by drags
// of the pointer, with inertia after release and, for Elastic, a damped
// spring that brings content dragged past its bounds back in. The content
// position is settled in LateUpdate; value changed is raised there, once,
// whenever the content moved since the last frame (whoever moved it), with
// the normalised position (0: left / bottom, 1: right / top). The mouse
// wheel moves it too, by scrollSensitivity units a step.
class ScrollView : public Behaviour,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
  SKIFF_OBJECT(ScrollView)
 public:
  using ValueChanged = std::function<void(Vector2)>;

  ObjectRef<RectTransform> content;
  ObjectRef<RectTransform> viewport;  // null: this object's rect
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;  // seconds the spring takes, about
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity kept after one second
  // Units the content moves per wheel step; the wheel never takes it past
  // its edges (there is no release to spring back from).
  float scrollSensitivity = 20;
  ObjectRef<Scrollbar> horizontalScrollbar;
  ObjectRef<Scrollbar> verticalScrollbar;
  // The script's listener, raised after the host's.
  ValueChanged onValueChanged;

  // Host listeners; the id removes it again. A listener added or removed
  // while the event runs takes effect from the next one.
  uint64_t AddValueChangedListener(ValueChanged fn);
  void RemoveValueChangedListener(uint64_t id);

  Vector2 velocity() const { return mVelocity; }
  void setVelocity(Vector2 v);
  Vector2 normalizedPosition() const;
  void setNormalizedPosition(Vector2 v);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  void setHorizontalNormalizedPosition(float v) { SetNormalizedPosition(v, 0); }
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void setVerticalNormalizedPosition(float v) { SetNormalizedPosition(v, 1); }
  // Sets one axis (0 horizontal, 1 vertical) at once; the velocity on it stops.
  void SetNormalizedPosition(float value, int axis);
  void StopMovement() { mVelocity = {}; }
  // Recomputes the view and content bounds from the rects as they are now.
  void UpdateBounds() const;
  // The visible area's rect transform.
  RectTransform* viewRect() const;

  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnEndDrag(PointerEventData& eventData) override;
  void OnScroll(PointerEventData& eventData) override;

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  void OnDestroy() override;

 protected:
  // Moves the content so that it lies `anchored` (the scroll view's own
  // moves all go through here).
  virtual void SetContentAnchoredPosition(Vector2 anchored);

 private:
  struct Bounds {
    Vector2 min, max;
    Vector2 size() const { return max - min; }
  };
  Vector2 CalculateOffset(Vector2 delta) const;
  void UpdateScrollbars(Vector2 normalized);
  void HookScrollbars();
  void RaiseValueChanged();
  void UpdatePrevData();

  mutable Bounds mViewBounds, mContentBounds;
  Vector2 mVelocity;
  bool mDragging = false;
  Vector2 mPointerStartLocal;
  Vector2 mContentStartPosition;
  Vector2 mPrevPosition;
  Bounds mPrevViewBounds, mPrevContentBounds;
  bool mHasPrev = false;
  struct Listener {
    uint64_t id;
    ValueChanged fn;
  };
  std::vector<Listener> mListeners;
  uint64_t mNextListener = 1;
  // Scroll bars this view listens to, with their listener ids.
  ObjectRef<Scrollbar> mHookedH, mHookedV;
  uint64_t mHookH = 0, mHookV = 0;
  bool mUpdatingBars = false;
};

}  // namespace skiff
