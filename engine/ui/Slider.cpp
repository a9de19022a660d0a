/*
 * Turns pointer positions into a value within a range and shows that value through the anchors of
 * a fill and a handle. A press or drag runs through FromPointer and setNormalizedValue to Set,
 * which clamps, stores, redraws and raises onValueChanged, in that order and only for a value that
 * differs. The range setters run the current value through Set again so that it fits the new
 * limits.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransformUtility.h"

namespace skiff {

SKIFF_DEFINE_TYPE(Slider, Selectable::StaticType()) {
  t.describe("A value in a range, set by a tap or a drag along the control.");
  t.field("fillRect", &Slider::fillRect, "Stretched from the start to the value.");
  t.field("handleRect", &Slider::handleRect, "Placed at the value.");
  t.property("direction", &Slider::direction, &Slider::setDirection, "A SliderDirection value.");
  t.property("minValue", &Slider::minValue, &Slider::setMinValue, "The lowest value.");
  t.property("maxValue", &Slider::maxValue, &Slider::setMaxValue, "The highest value.");
  t.property("wholeNumbers", &Slider::wholeNumbers, &Slider::setWholeNumbers, "Whether values are rounded.");
  t.property("value", &Slider::value, &Slider::setValue, "The value; a new one raises onValueChanged.");
  t.readWrite("normalizedValue", &Slider::normalizedValue, &Slider::setNormalizedValue,
              "The value as 0 to 1 of the range.");
  t.method("SetValueWithoutNotify", &Slider::SetValueWithoutNotify, "Sets the value without raising the event.")
      .params("value");
  t.readOnly(
      "onValueChanged", [](const Slider& c) { return const_cast<SliderEvent*>(&c.onValueChanged); },
      "Raised with the new value.");
}

namespace {
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
}  // namespace

void Slider::setMinValue(float v) {
  // A non-finite limit is ignored and the old one stays.
  mMin = Finite(v, mMin);
  Set(mValue, true);
  // Set returns early when the value stays the same, yet its place can move: 5 in 0 to 10 sits at
  // 0.5, and in -10 to 10 at 0.75.
  UpdateVisuals();
}
void Slider::setMaxValue(float v) {
  mMax = Finite(v, mMax);
  Set(mValue, true);
  UpdateVisuals();
}
void Slider::setWholeNumbers(bool on) {
  mWhole = on;
  Set(mValue, true);
  UpdateVisuals();
}
void Slider::setDirection(SliderDirection d) {
  mDirection = d;
  UpdateVisuals();
}

// Rounding can leave the range, so the result is clamped again to the whole numbers inside it: in
// 0.5 to 2.5, 2.5 rounds to 3 and comes back to 2.
float Slider::Clamp(float v) const {
  // The minimum may be above the maximum, while std::clamp needs its limits in order.
  // normalizedValue still runs from mMin to mMax, so such a slider falls along its length.
  const float lo = std::min(mMin, mMax), hi = std::max(mMin, mMax);
  v = std::clamp(Finite(v, mValue), lo, hi);
  // A range with no whole number in it keeps the value unrounded.
  if (mWhole && std::ceil(lo) <= std::floor(hi)) v = std::clamp(std::round(v), std::ceil(lo), std::floor(hi));
  return v;
}

void Slider::Set(float v, bool notify) {
  const float c = Clamp(v);
  if (c == mValue) return;
  // Stored before the event, so a listener reads the new value, and one that sets the same value
  // again ends at the check above.
  mValue = c;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(c);
}

float Slider::normalizedValue() const {
  // An empty range would divide by zero; it shows as the start.
  if (mMax == mMin) return 0;
  return std::clamp((mValue - mMin) / (mMax - mMin), 0.0f, 1.0f);
}

void Slider::setNormalizedValue(float n) {
  if (!std::isfinite(n)) return;
  setValue(mMin + (mMax - mMin) * std::clamp(n, 0.0f, 1.0f));
}

void Slider::UpdateVisuals() {
  const float n = normalizedValue();
  const int axis = Axis();
  if (RectTransform* f = fillRect.get()) {
    // Starts from the present anchors because only those along the axis change. At 0.3 the fill
    // spans 0 to 0.3, or 0.7 to 1 when reversed.
    Vector2 lo = f->anchorMin(), hi = f->anchorMax();
    (axis ? lo.y : lo.x) = Reversed() ? 1 - n : 0;
    (axis ? hi.y : hi.x) = Reversed() ? 1 : n;
    f->setAnchorMin(lo);
    f->setAnchorMax(hi);
  }
  if (RectTransform* h = handleRect.get()) {
    Vector2 lo = h->anchorMin(), hi = h->anchorMax();
    const float at = Reversed() ? 1 - n : n;
    (axis ? lo.y : lo.x) = at;
    (axis ? hi.y : hi.x) = at;
    h->setAnchorMin(lo);
    h->setAnchorMax(hi);
  }
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  // Fits the value to the range without raising the event.
  mValue = Clamp(mValue);
  UpdateVisuals();
}

void Slider::FromPointer(const PointerEventData& d) {
  // The handle moves inside its parent; without one, the fill's parent;
  // without either, the slider itself.
  RectTransform* area = gameObject()->rectTransform();
  // The later entry overrides the earlier, which gives the handle's parent precedence over the
  // fill's.
  for (RectTransform* r : {fillRect.get(), handleRect.get()})
    if (r && r->parent())
      if (auto* p = dynamic_cast<RectTransform*>(r->parent())) area = p;
  if (!area) return;
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(area, d.position, d.pressEventCamera.get(), &local))
    return;
  const Rect r = area->rect();
  const int axis = Axis();
  const float size = axis ? r.height : r.width;
  if (size <= 0) return;
  // Measured from the rect's edge, as the local origin may lie inside it: with r.x = -50 and width
  // 200, local x 0 gives 0.25.
  float n = ((axis ? local.y - r.y : local.x - r.x)) / size;
  if (Reversed()) n = 1 - n;
  setNormalizedValue(n);
}

void Slider::OnPointerDown(PointerEventData& d) {
  // The base goes first, so the pressed state is set before value listeners run.
  Selectable::OnPointerDown(d);
  if (IsInteractable()) FromPointer(d);
}

// Nothing to prepare: OnDrag takes the value from the pointer's position alone.
void Slider::OnBeginDrag(PointerEventData&) {}

void Slider::OnDrag(PointerEventData& d) {
  // Asked on each move, so a slider turned off during a drag stops following the pointer.
  if (IsInteractable()) FromPointer(d);
}

}  // namespace skiff
