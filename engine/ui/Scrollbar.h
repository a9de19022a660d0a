#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/EventHandlers.h"

namespace skiff {

enum class ScrollbarDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A bar with a handle: `value` (0 ... 1) places the handle along the bar,
// `size` (0 ... 1) is the handle's share of it. Dragging the bar moves the
// handle with the pointer. The handle's anchors follow value and size
// whenever either changes.
class Scrollbar : public Behaviour, public IBeginDragHandler, public IDragHandler {
  SKIFF_OBJECT(Scrollbar)
 public:
  using ValueChanged = std::function<void(float)>;

  ObjectRef<RectTransform> handleRect;
  ScrollbarDirection direction = ScrollbarDirection::LeftToRight;
  ValueChanged onValueChanged;  // the script's listener, after the host's

  float value() const { return mValue; }
  void setValue(float v) { Set(v, true); }
  // Sets the value without raising value changed.
  void SetValueWithoutNotify(float v) { Set(v, false); }
  float size() const { return mSize; }
  void setSize(float s);
  // 0: continuous; otherwise the value snaps to that many steps.
  int numberOfSteps() const { return mSteps; }
  void setNumberOfSteps(int n);

  uint64_t AddValueChangedListener(ValueChanged fn);
  void RemoveValueChangedListener(uint64_t id);

  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnEnable() override { UpdateVisuals(); }

 private:
  void Set(float v, bool notify);
  void UpdateVisuals();
  bool Reversed() const {
    return direction == ScrollbarDirection::RightToLeft || direction == ScrollbarDirection::TopToBottom;
  }
  int Axis() const {
    return direction == ScrollbarDirection::LeftToRight || direction == ScrollbarDirection::RightToLeft ? 0 : 1;
  }

  float mValue = 0;
  float mSize = 0.2f;
  int mSteps = 0;
  float mGrab = 0;  // where on the handle the drag took it, 0 ... 1 of the handle
  struct Listener {
    uint64_t id;
    ValueChanged fn;
  };
  std::vector<Listener> mListeners;
  uint64_t mNextListener = 1;
};

}  // namespace skiff
