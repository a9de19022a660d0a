/*
 * Keeps a value from 0 to 1 and shows it by moving a handle's anchors along a bar. Each new value,
 * whether from a script, the host or a drag, goes through Set, which clamps and snaps it, places
 * the handle and then calls the listeners. OnBeginDrag has to come before OnDrag: it stores in
 * mGrab the point of the handle that OnDrag then keeps under the pointer.
 */
#include "engine/ui/Scrollbar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Guard.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransformUtility.h"

namespace skiff {

SKIFF_DEFINE_TYPE(Scrollbar, Behaviour::StaticType()) {
  t.describe("A bar with a handle whose place is a value from 0 to 1.");
  t.field("handleRect", &Scrollbar::handleRect, "The handle, moved by its anchors.");
  t.field("direction", &Scrollbar::direction, "A ScrollbarDirection value: the way the value grows.");
  t.property("value", &Scrollbar::value, &Scrollbar::setValue, "The handle's place, 0 to 1.");
  t.property("size", &Scrollbar::size, &Scrollbar::setSize, "The handle's share of the bar, 0 to 1.");
  t.property("numberOfSteps", &Scrollbar::numberOfSteps, &Scrollbar::setNumberOfSteps,
             "0: continuous; else the value snaps to that many steps.");
  t.field("onValueChanged", &Scrollbar::onValueChanged, "Called with the value when it changes.");
  t.method("SetValueWithoutNotify", &Scrollbar::SetValueWithoutNotify, "Sets the value without value changed.")
      .params("value");
  t.method(
       "OnBeginDrag",
       +[](Scrollbar& self, PointerEventData* d) {
         if (d) self.OnBeginDrag(*d);
       },
       "The drag entry point: a drag begins.")
      .params("eventData");
  t.method(
       "OnDrag",
       +[](Scrollbar& self, PointerEventData* d) {
         if (d) self.OnDrag(*d);
       },
       "The drag entry point: the pointer moved.")
      .params("eventData");
}

// Ids count up from 1 and are not handed out again, so removing an id a second time does nothing.
uint64_t Scrollbar::AddValueChangedListener(ValueChanged fn) {
  const uint64_t id = mNextListener++;
  mListeners.push_back({id, std::move(fn)});
  return id;
}

void Scrollbar::RemoveValueChangedListener(uint64_t id) {
  std::erase_if(mListeners, [id](const Listener& l) { return l.id == id; });
}

void Scrollbar::setSize(float s) {
  // std::clamp lets NaN through, so non-finite input is turned into 0 first.
  mSize = std::isfinite(s) ? std::clamp(s, 0.0f, 1.0f) : 0.0f;
  UpdateVisuals();
}

void Scrollbar::setNumberOfSteps(int n) {
  mSteps = std::clamp(n, 0, 11);
  // Setting the current value again snaps it to the new steps, and listeners hear of it if it
  // moved.
  Set(mValue, true);
}

void Scrollbar::Set(float v, bool notify) {
  v = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
  // With 5 steps, 0.6 * 4 = 2.4 rounds to 2 and gives 0.5. A single step would divide by zero, so
  // 1 acts like 0.
  if (mSteps > 1) v = std::round(v * (mSteps - 1)) / (mSteps - 1);
  const bool changed = v != mValue;
  mValue = v;
  UpdateVisuals();
  if (!changed || !notify) return;
  // Iterates over a copy, since a listener may add or remove listeners while it runs. One removed
  // during the round is still called in it.
  const std::vector<Listener> listeners = mListeners;
  // A listener may destroy this scrollbar, so self is asked again before members are used after a
  // call.
  const ObjectRef<Scrollbar> self(this);
  for (const Listener& l : listeners) {
    if (!self.get()) return;
    if (l.fn) GuardHook(this, "onValueChanged", [&] { l.fn(v); });
  }
  if (self.get() && onValueChanged) {
    const ValueChanged fn = onValueChanged;
    GuardHook(this, "onValueChanged", [&] { fn(v); });
  }
}

void Scrollbar::UpdateVisuals() {
  RectTransform* h = handleRect.get();
  if (!h) return;
  const int axis = Axis();
  // The handle travels over the 1 - size it does not cover: value 0.5 with size 0.2 spans 0.4 to
  // 0.6. Reversed, value 0 spans 0.8 to 1.
  float lo = mValue * (1 - mSize);
  if (Reversed()) lo = 1 - lo - mSize;
  Vector2 amin{0, 0}, amax{1, 1};
  (axis == 0 ? amin.x : amin.y) = lo;
  (axis == 0 ? amax.x : amax.y) = lo + mSize;
  h->setAnchorMin(amin);
  h->setAnchorMax(amax);
}

void Scrollbar::OnBeginDrag(PointerEventData& d) {
  // Where the handle was taken, so that it does not jump to the pointer.
  mGrab = 0.5f;
  RectTransform* h = handleRect.get();
  Vector2 local;
  if (h &&
      RectTransformUtility::ScreenPointToLocalPointInRectangle(h, d.pressPosition, d.pressEventCamera.get(), &local)) {
    const Rect r = h->rect();
    const float along = Axis() == 0 ? (r.width > 0 ? (local.x - r.x) / r.width : 0.5f)
                                    : (r.height > 0 ? (local.y - r.y) / r.height : 0.5f);
    // A press outside the handle leaves 0.5, which centres the handle on the pointer at the next
    // OnDrag. The grab is measured from the end where the value is 0, as OnDrag measures.
    if (along >= 0 && along <= 1) mGrab = Reversed() ? 1 - along : along;
  }
}

void Scrollbar::OnDrag(PointerEventData& d) {
  RectTransform* bar = gameObject()->rectTransform();
  Vector2 local;
  if (!bar ||
      !RectTransformUtility::ScreenPointToLocalPointInRectangle(bar, d.position, d.pressEventCamera.get(), &local))
    return;
  const Rect r = bar->rect();
  const int axis = Axis();
  const float length = axis == 0 ? r.width : r.height;
  const float free = length * (1 - mSize);
  // A handle as long as the bar has nowhere to go, and dividing by its travel would fail.
  if (free <= 0) return;
  float along = (axis == 0 ? local.x - r.x : local.y - r.y);
  if (Reversed()) along = length - along;
  // Length 100, size 0.2 and grab 0.5 leave 80 of travel: a pointer at 50 gives (50 - 10) / 80 =
  // 0.5. Set clamps positions past the ends.
  setValue((along - mGrab * length * mSize) / free);
}

}  // namespace skiff
