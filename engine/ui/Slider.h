#pragma once
#include "engine/core/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace skiff {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A value between minValue and maxValue. A press (a tap) or a drag sets
// it from where the pointer is along the slider: fillRect is stretched
// from the start to the value, handleRect sits at the value (both by
// their anchors, inside their parents).
class Slider : public Selectable, public IDragHandler, public IBeginDragHandler {
  SKIFF_OBJECT(Slider)
 public:
  ObjectRef<RectTransform> fillRect;
  ObjectRef<RectTransform> handleRect;
  SliderEvent onValueChanged;

  float minValue() const { return mMin; }
  void setMinValue(float v);
  float maxValue() const { return mMax; }
  void setMaxValue(float v);
  bool wholeNumbers() const { return mWhole; }
  void setWholeNumbers(bool on);
  SliderDirection direction() const { return mDirection; }
  void setDirection(SliderDirection d);
  float value() const { return mValue; }
  // Clamped to the range (rounded for whole numbers); raises
  // onValueChanged when the value changes.
  void setValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  float normalizedValue() const;
  void setNormalizedValue(float n);

  void OnEnable() override;
  void OnPointerDown(PointerEventData& eventData) override;
  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;

 private:
  void Set(float v, bool notify);
  float Clamp(float v) const;
  void UpdateVisuals();
  void FromPointer(const PointerEventData& d);
  bool Reversed() const {
    return mDirection == SliderDirection::RightToLeft || mDirection == SliderDirection::TopToBottom;
  }
  int Axis() const {
    return mDirection == SliderDirection::LeftToRight || mDirection == SliderDirection::RightToLeft ? 0 : 1;
  }

  float mMin = 0;
  float mMax = 1;
  bool mWhole = false;
  SliderDirection mDirection = SliderDirection::LeftToRight;
  float mValue = 0;
};

}  // namespace skiff
