/*
 * Shows a long list through a small pool of views, reusing each for other entries as the content
 * scrolls. StartBase hooks the scroll view, builds the pool and binds it; scrolling then reaches
 * Place through OnClipMove. mChildren and mSlots run in parallel: view k shows the 0-based entry
 * mSlots[k]. Public changes go through Run, so that script callbacks can't alter the pool or count
 * in the middle of a pass. Changes made before the start only leave flags, which StartBase then
 * acts on.
 */
#include "shell/ui/UILayout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Console.h"
#include "engine/core/Guard.h"
#include "engine/core/SceneObject.h"
#include "shell/util/Util.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(UILayout, Behaviour::StaticType()) {
  t.describe("A virtualised list on a scroll view's content: a pool of item views bound to data entries.");
  t.field("onCreate", &UILayout::onCreate, "Called once for every item view created.");
  t.field("onUpdate", &UILayout::onUpdate, "Called to bind an item view to a data index (1-based).");
  t.field("padding", &UILayout::padding, "Space between the content's edges and the items.");
  t.templateField("poolLimit", &UILayout::poolLimit, "The most item views the layout makes.");
  t.readWrite("DataCount", &UILayout::DataCount, &UILayout::setDataCount,
              "The number of data entries; writing only stores it.");
  t.readWrite("ItemRenderer", &UILayout::ItemRenderer, &UILayout::setItemRenderer,
              "The item template; a different one rebuilds the pool.");
  t.method("SetDataCount", &UILayout::SetDataCount, "Sets the number of entries and lays out from the first.")
      .params("val");
  t.method("InvalidateData", &UILayout::InvalidateData, "Lays the data out again from the first entry.");
  t.method("InvalidateRender", &UILayout::InvalidateRender, "Destroys and recreates the pool of item views.");
  t.method("InvalidateBounds", &UILayout::InvalidateBounds, "Recomputes the content size now.");
  t.method("Refresh", &UILayout::Refresh, "Re-binds the views for the current count, keeping the scroll position.");
  t.method("Rebuild", &UILayout::Rebuild, "Re-binds the views for the current count, back at the first entry.");
  t.method("Clear", &UILayout::Clear, "No entries: every item view inactive.");
}

std::string UILayout::Who() const {
  return std::string(GetTypeInfo()->name) + " on " + (gameObject() ? gameObject()->name() : std::string("?"));
}

RectTransform* UILayout::Item(int k) const { return k >= 0 && k < poolSize() ? mChildren[k].get() : nullptr; }

// Runs op now, or queues it when another is in progress. An onUpdate handler that calls
// SetDataCount therefore still sees the old count until the current pass has ended. Destruction of
// the layout drops what is queued.
void UILayout::Run(std::function<void()> op) {
  if (mBusy > 0) {
    mDeferred.push_back(std::move(op));
    return;
  }
  ++mBusy;
  op();
  // What the callbacks asked for, in order; each may ask for more.
  for (size_t i = 0; i < mDeferred.size() && !IsDestroyed(); ++i) {
    // Moved out before the call, because next may append to mDeferred and reallocate it under the
    // running function.
    std::function<void()> next = std::move(mDeferred[i]);
    next();
  }
  mDeferred.clear();
  --mBusy;
}

void UILayout::setDataCount(int32_t n) {
  Run([this, n] { mDataCount = std::max(0, n); });
}

void UILayout::setItemRenderer(SceneObject* templ) {
  // Held by handle, since a queued operation may run after the template has been destroyed.
  const ObjectRef<SceneObject> ref(templ);
  Run([this, ref] {
    if (ref == mItemRenderer) return;
    mItemRenderer = ref;
    mInvalidateRender = true;
    if (mIsStart) ValidateRender();
  });
}

void UILayout::SetDataCount(int32_t n) {
  Run([this, n] {
    mDataCount = std::max(0, n);
    mInvalidateData = true;
    if (mIsStart) ValidateData();
  });
}

void UILayout::InvalidateData() {
  Run([this] {
    mInvalidateData = true;
    if (mIsStart) ValidateData();
  });
}

void UILayout::InvalidateRender() {
  Run([this] {
    mInvalidateRender = true;
    if (mIsStart) ValidateRender();
  });
}

void UILayout::InvalidateBounds() {
  Run([this] {
    if (mIsStart && GeometryValid()) CalculateBounds();
  });
}

void UILayout::Refresh() {
  Run([this] {
    if (!mIsStart) return;
    // Comes before the geometry check, so that surplus views are hidden even when nothing can be
    // laid out.
    Cull();
    if (!GeometryValid()) return;
    CalculateBounds();
    RefreshContent();
  });
}

void UILayout::Rebuild() {
  Run([this] {
    if (!mIsStart) return;
    Cull();
    if (!GeometryValid()) return;
    CalculateBounds();
    ResetContent();
  });
}

void UILayout::Clear() {
  Run([this] {
    mDataCount = 0;
    if (mIsStart) Cull();
  });
}

bool UILayout::StartBase(bool horizontal, bool vertical) {
  ScrollView* scroll = gameObject()->GetComponentInParent<ScrollView>();
  if (!scroll) {
    Console::Error(Who() + ": no scroll view on the object or its parents");
    mInert = true;
    return false;
  }
  mScroll = scroll;
  // The listener holds a handle rather than a bare this, so a call after the layout is gone does
  // nothing.
  const ObjectRef<UILayout> self(this);
  mClipListener = scroll->AddValueChangedListener([self](Vector2) {
    if (UILayout* l = self.get()) l->OnClipMove();
  });
  mScrollTrans = scroll->gameObject()->rectTransform();
  mContent = gameObject()->rectTransform();
  scroll->horizontal = horizontal;
  scroll->vertical = vertical;
  if (RectTransform* c = mContent.get()) {
    c->setAnchorMin(ContentPivot());
    c->setAnchorMax(ContentPivot());
    c->setPivot(ContentPivot());
  }
  if (!GeometryValid()) Console::Error(Who() + ": cell size plus spacing must be above 0");
  Run([this] {
    mIsStart = true;
    // The pool has to exist before ValidateData can place and bind its views.
    ValidateRender();
    ValidateData();
  });
  return true;
}

void UILayout::OnStart() {}

void UILayout::OnDestroy() {
  if (ScrollView* s = mScroll.get()) s->RemoveValueChangedListener(mClipListener);
  mClipListener = 0;
  // Lets go of the script handlers; a handler running at this moment lives on in its caller's
  // local copy.
  onCreate = nullptr;
  onUpdate = nullptr;
  mDeferred.clear();
}

void UILayout::OnClipMove() {
  Run([this] {
    if (mIsStart && !IsDestroyed() && GeometryValid()) UpdateContent();
  });
}

void UILayout::ValidateRender() {
  if (!mInvalidateRender) return;
  mInvalidateRender = false;
  ClearChildren();
  CreateChildren();
}

void UILayout::ValidateData() {
  if (!mInvalidateData) return;
  mInvalidateData = false;
  Cull();
  if (!GeometryValid()) return;
  CalculateBounds();
  ResetContent();
}

void UILayout::CreateChildren() {
  SceneObject* templ = mItemRenderer.get();
  if (!templ || !GeometryValid()) return;
  if (gameObject()->transform()->IsChildOf(templ->transform())) {
    // Each view would hold the list again.
    Console::Error(Who() + ": the item template " + templ->name() + " holds the list itself");
    return;
  }
  const int n = CalculateChindrenCount();
  // onCreate runs inside this loop and may destroy the layout or the template, so both are checked
  // again for each view.
  for (int k = 0; k < n && !IsDestroyed(); ++k) {
    templ = mItemRenderer.get();
    if (!templ) break;  // a callback destroyed the template
    SceneObject* clone = Util::AddChild(gameObject()->transform(), templ);
    if (!clone) break;
    clone->SetActive(k < mDataCount);
    mChildren.emplace_back(clone->rectTransform());
    // View k starts at entry k; Place relies on a view's slot always being k plus a multiple of
    // the pool size.
    mSlots.push_back(k);
    if (onCreate) {
      const auto fn = onCreate;
      GuardHook(this, "onCreate", [&] { fn(clone); });
    }
  }
}

void UILayout::ClearChildren() {
  for (const ObjectRef<RectTransform>& item : mChildren)
    if (RectTransform* rt = item.get()) Destroy(rt->gameObject());
  mChildren.clear();
  mSlots.clear();
}

// View k is active only while k is below the count: with 5 views and 3 entries, views 3 and 4 are
// off. With at least as many entries as views, all are on.
void UILayout::Cull() {
  for (int k = 0; k < poolSize(); ++k)
    if (RectTransform* rt = mChildren[k].get(); rt && rt->gameObject()->activeSelf() != (k < mDataCount))
      rt->gameObject()->SetActive(k < mDataCount);
}

void UILayout::UpdateItem(RectTransform* item, int64_t index) {
  // Spare views beyond the last entry end here, so callers needn't filter them.
  if (!item || mDataCount == 0 || index < 0 || index >= mDataCount || !onUpdate) return;
  // Copied because the handler may destroy the layout, and OnDestroy clears onUpdate.
  const auto fn = onUpdate;
  SceneObject* o = item->gameObject();
  GuardHook(this, "onUpdate", [&] { fn(o, static_cast<int32_t>(index + 1)); });
}

bool UILayout::GeometryValid() const {
  const Lines g = LineGeometry();
  return std::isfinite(g.step) && g.step > 0 && std::isfinite(g.cross) && g.cross > 0 && std::isfinite(g.padStart);
}

float UILayout::VisibleSize(int axis) const {
  const RectTransform* view = mScrollTrans.get();
  if (!view) return 0;
  const Rect r = view->rect();
  const float v = axis == 0 ? r.width : r.height;
  return std::isfinite(v) && v > 0 ? v : 0;
}

// Views needed to cover the visible length, plus one line because both ends may show partial
// lines. With 500 visible, step 120 and limit 3: 5 + 1 lines, 18 views. The cap is poolLimit
// rounded down to whole lines, but at least one line: 50 becomes 48.
int UILayout::PoolCount(double visible, double step, int limit) const {
  const int cap = std::max(limit, std::max(1, poolLimit) / limit * limit);
  const double lines = std::ceil(visible / step) + 1;
  const double wanted = lines * limit;
  if (wanted > cap) {
    Console::Warning(Who() + ": a pool of " + std::to_string(static_cast<long long>(std::min(wanted, 1e15))) +
                     " item views asked, capped at " + std::to_string(cap));
    return cap;
  }
  return static_cast<int>(wanted);
}

void UILayout::SetContentSize(int axis, double size) {
  if (RectTransform* c = mContent.get()) c->SetSizeWithCurrentAnchors(axis, static_cast<float>(size));
}

// Centre of the viewport in the content's own space, which moves as the content scrolls. The
// corners are measured from the viewport's pivot.
Vector3 UILayout::CalculateCenter() {
  const RectTransform* view = mScrollTrans.get();
  const RectTransform* c = mContent.get();
  if (!view || !c) return {};
  const Rect r = view->rect();
  const Vector2 p = view->pivot();
  const Vector3 topLeft{-r.width * p.x, r.height * (1 - p.y), 0};
  const Vector3 bottomRight{r.width * (1 - p.x), -r.height * p.y, 0};
  const Matrix4x4 toContent = c->worldToLocalMatrix() * view->localToWorldMatrix();
  const Vector3 a = toContent.MultiplyPoint(topLeft), b = toContent.MultiplyPoint(bottomRight);
  return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
}

// Gives each view the entry nearest the viewport that it may show. View k only takes slots k, k +
// n, k + 2n and so on, so no two views meet on one entry. One span of distance counts as n slots,
// so CalculateExtents must return half the length the pool covers.
void UILayout::Place(bool bindAll) {
  const Lines g = LineGeometry();
  const int n = poolSize();
  if (n == 0) return;
  const double half = CalculateExtents();
  const double span = 2 * half;
  const Vector3 c = CalculateCenter();
  // Content y falls as a vertical list goes on, so it is negated to grow with the slot number.
  const double centre = g.vertical ? -static_cast<double>(c.y) : static_cast<double>(c.x);
  for (int k = 0; k < n && k < mDataCount && !IsDestroyed(); ++k) {
    RectTransform* item = mChildren[k].get();
    if (!item) continue;
    const int64_t slot = mSlots[k];
    const double along = static_cast<double>(slot / g.limit) * g.step + g.padStart;
    // Signed distance from the viewport's centre to the middle of the slot's line. With 6 views,
    // limit 1, step 100, half 300, no padding and centre 450, slot 0 gives -400, hence -1 span and
    // target 6, whose distance is 200.
    const double e = along + g.step * 0.5 - centre;
    int64_t target = slot;
    if (std::isfinite(e) && span > 0) {
      // Whole spans towards the centre; a jump may cross many.
      const double spans = e > half ? std::ceil((e - half) / span) : e < -half ? -std::ceil((-e - half) / span) : 0;
      // Bounded before the cast, as a double outside the range of int64_t can't be converted.
      const double limited = std::clamp(spans, -4e12, 4e12);
      target = slot - static_cast<int64_t>(limited) * n;
    }
    // Slots of this view: k, k + n, ... below N.
    const int64_t last = k + static_cast<int64_t>((mDataCount - 1 - k) / n) * n;
    // Both bounds belong to view k's own series, so clamping keeps the target in it. It also
    // brings back a slot left past the end by a smaller count.
    target = std::clamp<int64_t>(target, k, last);
    const bool moved = target != slot;
    if (moved) {
      mSlots[k] = target;
      item->setAnchoredPosition(SlotPosition(target));
    }
    // Scrolling binds only the views that changed entry; a refresh binds all, since the data
    // behind the same index may differ.
    if (moved || bindAll) UpdateItem(item, target);
  }
}

void UILayout::UpdateContent() { Place(false); }

void UILayout::RefreshContent() { Place(true); }

// Puts every view back on its first slot with fresh anchors, binds it, and returns the content to
// its start.
void UILayout::ResetContent() {
  const Vector2 anchor = ItemAnchor();
  for (int k = 0; k < poolSize() && !IsDestroyed(); ++k) {
    RectTransform* item = mChildren[k].get();
    if (!item) continue;
    mSlots[k] = k;
    item->setAnchorMin(anchor);
    item->setAnchorMax(anchor);
    item->setPivot(anchor);
    item->setAnchoredPosition(SlotPosition(k));
    UpdateItem(item, k);
  }
  RectTransform* c = mContent.get();
  ScrollView* s = mScroll.get();
  if (!c) return;
  Vector2 p = c->anchoredPosition();
  (LineGeometry().vertical ? p.y : p.x) = 0;
  c->setAnchoredPosition(p);
  // Otherwise leftover scroll momentum could carry the list away from the first entry.
  if (s) s->StopMovement();
}

}  // namespace skiff::shell
