/*
 * Scrolls a content rect by changing its anchored position. Drags, the wheel and the scroll bars
 * write that position as they happen, while LateUpdate applies spring and inertia, compares the
 * result with the last recorded state, and then updates the bars and raises value changed. The
 * view and content bounds are cached in the view's local space, so UpdateBounds has to run before
 * code that reads them and again after the content moves. Drag velocity is measured in LateUpdate
 * too, from the position recorded at the last change, and carries the content on after release.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Guard.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Scrollbar.h"

namespace skiff {

SKIFF_DEFINE_TYPE(ScrollView, Behaviour::StaticType()) {
  t.describe("Moves a content rect under a viewport by drags, with inertia and an elastic edge.");
  t.field("content", &ScrollView::content, "The rect that moves.");
  t.field("viewport", &ScrollView::viewport, "The visible area; null: this object's rect.");
  t.field("horizontal", &ScrollView::horizontal, "Whether it scrolls sideways.");
  t.field("vertical", &ScrollView::vertical, "Whether it scrolls up and down.");
  t.field("movementType", &ScrollView::movementType, "A MovementType value: what happens at the content's edges.");
  t.field("elasticity", &ScrollView::elasticity, "Elastic: about the seconds the spring takes back into bounds.");
  t.field("inertia", &ScrollView::inertia, "Whether the content goes on moving after a drag.");
  t.field("decelerationRate", &ScrollView::decelerationRate, "The share of the velocity kept after one second.");
  t.field("scrollSensitivity", &ScrollView::scrollSensitivity, "Units the content moves per mouse wheel step.");
  t.field("horizontalScrollbar", &ScrollView::horizontalScrollbar, "The scroll bar following the x position.");
  t.field("verticalScrollbar", &ScrollView::verticalScrollbar, "The scroll bar following the y position.");
  t.field("onValueChanged", &ScrollView::onValueChanged,
          "Called with the normalised position whenever the content moved.");
  t.readWrite("velocity", &ScrollView::velocity, &ScrollView::setVelocity, "The content's speed, units a second.");
  t.readWrite("normalizedPosition", &ScrollView::normalizedPosition, &ScrollView::setNormalizedPosition,
              "The scroll position, 0 to 1 per axis (0: left / bottom).");
  t.readWrite("horizontalNormalizedPosition", &ScrollView::horizontalNormalizedPosition,
              &ScrollView::setHorizontalNormalizedPosition, "The x scroll position, 0 (left) to 1.");
  t.readWrite("verticalNormalizedPosition", &ScrollView::verticalNormalizedPosition,
              &ScrollView::setVerticalNormalizedPosition, "The y scroll position, 0 (bottom) to 1.");
  t.method("StopMovement", &ScrollView::StopMovement, "Stops the inertial movement.");
  t.method("SetNormalizedPosition", &ScrollView::SetNormalizedPosition,
           "Sets the scroll position on one axis (0 horizontal, 1 vertical) at once.")
      .params("value", "axis");
  // The handler takes a reference, so the wrapper drops a nil event before dereferencing it; the
  // other entry points below do the same.
  t.method(
       "OnBeginDrag",
       +[](ScrollView& self, PointerEventData* d) {
         if (d) self.OnBeginDrag(*d);
       },
       "The drag entry point: a drag begins.")
      .params("eventData");
  t.method(
       "OnDrag",
       +[](ScrollView& self, PointerEventData* d) {
         if (d) self.OnDrag(*d);
       },
       "The drag entry point: the pointer moved.")
      .params("eventData");
  t.method(
       "OnEndDrag",
       +[](ScrollView& self, PointerEventData* d) {
         if (d) self.OnEndDrag(*d);
       },
       "The drag entry point: the drag ended.")
      .params("eventData");
  t.method(
       "OnScroll",
       +[](ScrollView& self, PointerEventData* d) {
         if (d) self.OnScroll(*d);
       },
       "The wheel entry point: scrolls by the event's scrollDelta.")
      .params("eventData");
}

namespace {

// Lets the code below loop over axes, 0 for x and 1 for y; this overload returns a reference so
// that the component can be assigned.
float& At(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float At(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }

bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// How far content dragged `overStretching` past its edge shows: less and
// less the farther it goes.
float RubberDelta(float overStretching, float viewSize) {
  // Also keeps the division below from meeting a zero view size.
  if (viewSize <= 0) return 0;
  // The result approaches viewSize but never reaches it, and keeps the sign of the input. With a
  // view of 100, dragging 100 past the edge shows 100 * (1 - 1 / 1.55), about 35.5.
  return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * (overStretching < 0 ? -1 : 1);
}

// A critically damped spring towards `target` taking about `smoothTime`.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  // An elasticity of 0 would otherwise divide by zero in omega.
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2 / smoothTime;
  const float x = omega * dt;
  const float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  // Never past the target.
  if ((target - current > 0) == (out > target)) {
    out = target;
    velocity = dt > 0 ? (out - target) / dt : 0;
  }
  return out;
}

}  // namespace

// Ids count up and are not reused, so a stale id cannot remove a later listener.
uint64_t ScrollView::AddValueChangedListener(ValueChanged fn) {
  const uint64_t id = mNextListener++;
  mListeners.push_back({id, std::move(fn)});
  return id;
}

void ScrollView::RemoveValueChangedListener(uint64_t id) {
  std::erase_if(mListeners, [id](const Listener& l) { return l.id == id; });
}

// Null when there is neither a viewport nor a rect transform on this object, so callers check the
// result.
RectTransform* ScrollView::viewRect() const {
  if (RectTransform* v = viewport.get()) return v;
  return gameObject() ? gameObject()->rectTransform() : nullptr;
}

// A NaN or infinite component resets both axes to zero, since it would otherwise spread into the
// content position.
void ScrollView::setVelocity(Vector2 v) { mVelocity = Finite(v) ? v : Vector2{}; }

// Const because the getters need fresh bounds too; the two cached bounds are mutable for that
// reason.
void ScrollView::UpdateBounds() const {
  RectTransform* view = viewRect();
  RectTransform* c = content.get();
  if (!view) {
    mViewBounds = mContentBounds = {};
    return;
  }
  const Rect vr = view->rect();
  mViewBounds = {vr.min(), vr.max()};
  if (!c) {
    // Without content the two bounds are equal, so nothing is hidden and no offset arises.
    mContentBounds = mViewBounds;
    return;
  }
  // The content's corners in the view's space.
  Vector3 corners[4];
  c->GetWorldCorners(corners);
  const Matrix4x4 toView = view->worldToLocalMatrix();
  // Starting from infinities lets the first corner set both ends. Taking the minimum and maximum
  // of all four gives the upright box around content that is rotated against the view.
  Vector2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
  for (const Vector3& w : corners) {
    const Vector3 p = toView.MultiplyPoint(w);
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  // Content smaller than the view counts as view-sized, grown around its
  // pivot, so that it rests against its pivot's side.
  const Vector2 pivot = c->pivot();
  for (int a = 0; a < 2; ++a) {
    // A view 100 high with content 60 high and pivot y 1 has an excess of 40: the low end drops by
    // 40 and the top stays, so short content rests at the top.
    const float excess = At(mViewBounds.size(), a) - (At(hi, a) - At(lo, a));
    if (excess > 0) {
      At(lo, a) -= excess * At(pivot, a);
      At(hi, a) += excess * (1 - At(pivot, a));
    }
  }
  mContentBounds = {lo, hi};
}

// Returns the correction that brings the content back to cover the view after a move by `delta`;
// zero means the move is within bounds. With the view at 0 to 100 and the content at -50 to 100, a
// delta of 70 puts the low end at 20 and yields -20, while a delta of -10 puts the high end at 90
// and yields 10. Axes that do not scroll stay at 0.
Vector2 ScrollView::CalculateOffset(Vector2 delta) const {
  Vector2 offset;
  if (movementType == MovementType::Unrestricted) return offset;
  for (int a = 0; a < 2; ++a) {
    if (a == 0 ? !horizontal : !vertical) continue;
    const float lo = At(mContentBounds.min, a) + At(delta, a);
    const float hi = At(mContentBounds.max, a) + At(delta, a);
    if (lo > At(mViewBounds.min, a))
      At(offset, a) = At(mViewBounds.min, a) - lo;
    else if (hi < At(mViewBounds.max, a))
      At(offset, a) = At(mViewBounds.max, a) - hi;
  }
  return offset;
}

// The result is not clamped: content pulled past an edge gives values below 0 or above 1.
Vector2 ScrollView::normalizedPosition() const {
  UpdateBounds();
  Vector2 out;
  for (int a = 0; a < 2; ++a) {
    const float hidden = At(mContentBounds.size(), a) - At(mViewBounds.size(), a);
    const float past = At(mViewBounds.min, a) - At(mContentBounds.min, a);
    // With a view of 0 to 100 and content at -25 to 125, 50 units are hidden and 25 lie past the
    // low edge, giving 0.5. When nothing is hidden the ratio has no meaning, so the answer is 1 or
    // 0 by whether the content starts below the view.
    At(out, a) = hidden > 0 ? past / hidden : (past > 0.001f ? 1.0f : 0.0f);
  }
  return out;
}

void ScrollView::setNormalizedPosition(Vector2 v) {
  SetNormalizedPosition(v.x, 0);
  SetNormalizedPosition(v.y, 1);
}

// Works out where the content's low edge should lie and shifts the anchored position by the
// difference. A value outside 0 to 1 is accepted and places the content past its edge.
void ScrollView::SetNormalizedPosition(float value, int axis) {
  RectTransform* c = content.get();
  if (!c || (axis != 0 && axis != 1) || !std::isfinite(value)) return;
  UpdateBounds();
  const float hidden = At(mContentBounds.size(), axis) - At(mViewBounds.size(), axis);
  // For a view starting at 0 with 50 units hidden, a value of 0.5 wants the low edge at -25;
  // content now at -50 therefore moves up by 25.
  const float wantedMin = At(mViewBounds.min, axis) - value * hidden;
  Vector2 anchored = c->anchoredPosition();
  const float target = At(anchored, axis) + wantedMin - At(mContentBounds.min, axis);
  // The tolerance ignores rounding differences, so setting the current value again neither moves
  // the content nor stops its velocity.
  if (std::fabs(At(anchored, axis) - target) > 0.01f) {
    At(anchored, axis) = target;
    SetContentAnchoredPosition(anchored);
    At(mVelocity, axis) = 0;
    UpdateBounds();
  }
}

// Axes that do not scroll keep their old coordinate, so callers may pass a full position without
// checking the flags. Non-finite positions are dropped before they reach the transform.
void ScrollView::SetContentAnchoredPosition(Vector2 anchored) {
  RectTransform* c = content.get();
  if (!c || !Finite(anchored)) return;
  const Vector2 old = c->anchoredPosition();
  if (!horizontal) anchored.x = old.x;
  if (!vertical) anchored.y = old.y;
  if (anchored != old) c->setAnchoredPosition(anchored);
}

void ScrollView::OnBeginDrag(PointerEventData& d) {
  RectTransform* view = viewRect();
  RectTransform* c = content.get();
  if (!view || !c || !isActiveAndEnabled() || d.button != 0) return;
  UpdateBounds();
  // Stays at zero if the pointer's ray misses the view's plane.
  mPointerStartLocal = {};
  RectTransformUtility::ScreenPointToLocalPointInRectangle(view, d.position, d.pressEventCamera.get(),
                                                           &mPointerStartLocal);
  // OnDrag adds the pointer's whole travel to this start, not a step per event, so rounding and
  // edge corrections do not pile up.
  mContentStartPosition = c->anchoredPosition();
  mDragging = true;
}

void ScrollView::OnDrag(PointerEventData& d) {
  RectTransform* view = viewRect();
  RectTransform* c = content.get();
  // Disabling the view clears mDragging, so the rest of an interrupted drag is ignored until a new
  // one begins.
  if (!mDragging || !view || !c || !isActiveAndEnabled() || d.button != 0) return;
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(view, d.position, d.pressEventCamera.get(), &local))
    return;
  UpdateBounds();
  // Both points are in the view's space, which does not move with the content, so their difference
  // is the pointer's travel alone.
  Vector2 position = mContentStartPosition + (local - mPointerStartLocal);
  // Past the edges: held back (Elastic) or stopped (Clamped).
  const Vector2 offset = CalculateOffset(position - c->anchoredPosition());
  position += offset;
  if (movementType == MovementType::Elastic) {
    for (int a = 0; a < 2; ++a)
      if (At(offset, a) != 0) At(position, a) -= RubberDelta(At(offset, a), At(mViewBounds.size(), a));
  }
  SetContentAnchoredPosition(position);
}

void ScrollView::OnEndDrag(PointerEventData& d) {
  // Releasing another button must not end a drag of the left one.
  if (d.button != 0) return;
  mDragging = false;
}

void ScrollView::OnScroll(PointerEventData& d) {
  RectTransform* c = content.get();
  if (!viewRect() || !c || !isActiveAndEnabled() || !Finite(d.scrollDelta) || !std::isfinite(scrollSensitivity)) return;
  UpdateBounds();
  // Wheel up shows what is above: the content goes down.
  Vector2 delta{d.scrollDelta.x, -d.scrollDelta.y};
  // A view on one axis takes the wheel's larger turn on it: down or right
  // goes on to what follows (below, or to the right).
  if (vertical && !horizontal) {
    // A scrollDelta of (3, 1) has become (3, -1) here; the sideways part is larger, so y turns
    // into 3 and the content rises 60 units at a sensitivity of 20.
    if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
    delta.x = 0;
  }
  if (horizontal && !vertical) {
    // One step down, scrollDelta (0, -1), arrives as y 1 and becomes x -1: the content moves left
    // and shows what lies to the right.
    if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = -delta.y;
    delta.y = 0;
  }
  if (!horizontal) delta.x = 0;
  if (!vertical) delta.y = 0;
  Vector2 position = c->anchoredPosition() + delta * scrollSensitivity;
  // A wheel never pulls past the edge, whatever the movement type:
  // there is no release to spring back from.
  if (movementType != MovementType::Unrestricted) position += CalculateOffset(position - c->anchoredPosition());
  SetContentAnchoredPosition(position);
  UpdateBounds();
}

void ScrollView::OnEnable() {
  // What moved while it was off is reported at its next frame.
  HookScrollbars();
}

// Ends the drag and the inertia, but leaves the scroll bar listeners in place; OnDestroy removes
// them.
void ScrollView::OnDisable() {
  mDragging = false;
  mVelocity = {};
}

void ScrollView::OnDestroy() {
  if (Scrollbar* b = mHookedH.get()) b->RemoveValueChangedListener(mHookH);
  if (Scrollbar* b = mHookedV.get()) b->RemoveValueChangedListener(mHookV);
  mListeners.clear();
  onValueChanged = nullptr;
}

// The order matters: velocity is measured against mPrevPosition before UpdatePrevData overwrites
// it, and the bars are updated before listeners are told.
void ScrollView::LateUpdate() {
  RectTransform* c = content.get();
  HookScrollbars();
  if (!c) return;
  UpdateBounds();
  const float dt = Time::unscaledDeltaTime();
  // With no delta this is how far the content already lies out of bounds.
  const Vector2 offset = CalculateOffset({});
  if (!mDragging && dt > 0 && (offset != Vector2{} || mVelocity != Vector2{})) {
    Vector2 position = c->anchoredPosition();
    for (int a = 0; a < 2; ++a) {
      float& v = At(mVelocity, a);
      if (movementType == MovementType::Elastic && At(offset, a) != 0) {
        // The target is the position on the edge. The spring carries on from the velocity left by
        // the drag, so the release does not jerk.
        At(position, a) = SmoothDamp(At(position, a), At(position, a) + At(offset, a), v, elasticity, dt);
        if (std::fabs(v) < 1) v = 0;
      } else if (inertia) {
        // Raising the rate to dt makes the slowdown independent of the frame rate: at 0.135, two
        // half-second frames keep about 0.367 each, again 0.135 over the second.
        v *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
        // Speeds under one unit a second count as rest, since the decay alone would not reach
        // zero.
        if (std::fabs(v) < 1) v = 0;
        At(position, a) += v * dt;
      } else {
        v = 0;
      }
    }
    if (movementType == MovementType::Clamped) {
      // Never past the edges, not even for a frame.
      UpdateBounds();
      position += CalculateOffset(position - c->anchoredPosition());
    }
    SetContentAnchoredPosition(position);
    if (!Finite(mVelocity)) mVelocity = {};  // a script's NaN elasticity or rate
  }
  if (mDragging && inertia && dt > 0) {
    const Vector2 now = (c->anchoredPosition() - mPrevPosition) / dt;
    // Blends towards the speed of this frame so that one uneven frame does not decide the throw.
    // At dt 0.02 the weight is 0.2, taking 0 to 200 when the content moves at 1000; from 0.1
    // seconds on the new speed is taken whole.
    mVelocity = mVelocity + (now - mVelocity) * std::min(1.0f, dt * 10);
    if (!Finite(mVelocity)) mVelocity = {};
  }
  UpdateBounds();
  // Bounds are compared as well as the position, because resizing the view or the content changes
  // the bars even when the content stays put.
  if (!mHasPrev || c->anchoredPosition() != mPrevPosition || mViewBounds.min != mPrevViewBounds.min ||
      mViewBounds.max != mPrevViewBounds.max || mContentBounds.min != mPrevContentBounds.min ||
      mContentBounds.max != mPrevContentBounds.max) {
    const bool first = !mHasPrev;
    // Recorded before listeners run, so a move made by a listener differs from it and is reported
    // in the next frame.
    UpdatePrevData();
    const Vector2 normalized = normalizedPosition();
    UpdateScrollbars(normalized);
    // The first pass only sets up the bars; listeners hear of later changes.
    if (!first) RaiseValueChanged();
  }
}

void ScrollView::UpdatePrevData() {
  if (RectTransform* c = content.get()) mPrevPosition = c->anchoredPosition();
  mPrevViewBounds = mViewBounds;
  mPrevContentBounds = mContentBounds;
  mHasPrev = true;
}

void ScrollView::RaiseValueChanged() {
  const Vector2 normalized = normalizedPosition();
  // A listener may add, remove or destroy: the list is copied, and a
  // listener removed during the event is not called.
  const std::vector<Listener> listeners = mListeners;
  // A listener may destroy this view, so the reference is checked before members are touched
  // again.
  const ObjectRef<ScrollView> self(this);
  for (const Listener& l : listeners) {
    if (!self.get()) return;
    const bool still =
        std::any_of(mListeners.begin(), mListeners.end(), [&](const Listener& m) { return m.id == l.id; });
    if (still && l.fn) GuardHook(this, "onValueChanged", [&] { l.fn(normalized); });
  }
  if (self.get() && onValueChanged) {
    // Copied so that a script may replace or clear onValueChanged while it is running.
    const ValueChanged fn = onValueChanged;
    GuardHook(this, "onValueChanged", [&] { fn(normalized); });
  }
}

void ScrollView::HookScrollbars() {
  // Each bar moves the content on its axis; a bar set or changed later is
  // picked up at the next frame.
  auto hook = [this](ObjectRef<Scrollbar>& hooked, uint64_t& id, Scrollbar* bar, int axis) {
    // Runs each frame, so an unchanged bar has to return here or it would gain another listener
    // every time.
    if (hooked.get() == bar && (bar == nullptr || id != 0)) return;
    // The old bar needs its own id, so this comes before the id is reset.
    if (Scrollbar* old = hooked.get()) old->RemoveValueChangedListener(id);
    hooked = bar;
    id = 0;
    if (!bar) return;
    // The bar may outlive the view, so its listener holds a reference it can test and not a bare
    // `this`.
    const ObjectRef<ScrollView> self(this);
    id = bar->AddValueChangedListener([self, axis](float v) {
      ScrollView* s = self.get();
      // Values written by UpdateScrollbars come back through this listener; acting on them would
      // move the content again and stop its velocity.
      if (s && !s->mUpdatingBars) s->SetNormalizedPosition(v, axis);
    });
  };
  hook(mHookedH, mHookH, horizontalScrollbar.get(), 0);
  hook(mHookedV, mHookV, verticalScrollbar.get(), 1);
}

// Reads the cached bounds, which the caller has just refreshed through normalizedPosition().
void ScrollView::UpdateScrollbars(Vector2 normalized) {
  mUpdatingBars = true;
  for (int a = 0; a < 2; ++a) {
    Scrollbar* bar = (a == 0 ? horizontalScrollbar : verticalScrollbar).get();
    if (!bar) continue;
    const float contentSize = At(mContentBounds.size(), a);
    // The handle shows the visible share: a view of 100 over content of 150 gives about 0.67.
    bar->setSize(contentSize > 0 ? std::clamp(At(mViewBounds.size(), a) / contentSize, 0.0f, 1.0f) : 1.0f);
    bar->setValue(At(normalized, a));
  }
  mUpdatingBars = false;
}

}  // namespace skiff
