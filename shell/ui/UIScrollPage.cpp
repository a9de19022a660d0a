/*
 * Snaps a horizontal scroll view's content to whole pages after a drag or on request. OnBeginDrag
 * stores the content's place in position, and OnEndDrag either animates back to it or lets PageUp
 * or PageDown shift it by one page. MoveToPage computes position from the page number instead.
 * Animate always heads for position, so it must be set first; Finish then reports the new page
 * while the tween is still under way.
 */
#include "shell/ui/UIScrollPage.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Guard.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/PointerEventData.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(UIScrollPage, Behaviour::StaticType()) {
  t.describe("Turns a horizontal scroll view into a pager of pages as wide as its rect.");
  t.field("target", &UIScrollPage::target, "The scroll view on the same object (found at start).");
  t.field("currentPage", &UIScrollPage::currentPage, "The page shown, 1-based; setting it moves nothing.");
  t.field("nextPageThreshold", &UIScrollPage::nextPageThreshold, "The swipe distance that changes the page.");
  t.field("springStrength", &UIScrollPage::springStrength, "Seconds of every page animation.");
  t.field("offset", &UIScrollPage::offset, "Extra distance between pages.");
  t.field("isAbsolute", &UIScrollPage::isAbsolute, "Places pages by their number, not from the drag start.");
  t.field("onBegin", &UIScrollPage::onBegin, "Called when a drag begins.");
  t.field("onEnd", &UIScrollPage::onEnd, "Called when a drag ends, after the page decision.");
  t.field("onFinish", &UIScrollPage::onFinish, "Called with the page number after a page change.");
  t.method("MoveToPage", &UIScrollPage::MoveToPage, "Moves to a page (clamped to the pages there are).").params("page");
  t.method(
       "OnBeginDrag",
       +[](UIScrollPage& self, PointerEventData* d) {
         // The method takes a reference, so a null event has to stop here.
         if (d) self.OnBeginDrag(*d);
       },
       "The drag entry point: a drag begins.")
      .params("eventdata");
  t.method(
       "OnEndDrag",
       +[](UIScrollPage& self, PointerEventData* d) {
         if (d) self.OnEndDrag(*d);
       },
       "The drag entry point: a drag ends.")
      .params("eventdata");
}

RectTransform* UIScrollPage::Content() const {
  ScrollView* s = target.get();
  return s ? s->content.get() : nullptr;
}

void UIScrollPage::OnStart() {
  if (!target) target = gameObject()->GetComponent<ScrollView>();
  // The page width is measured once, here; page positions and PageCount use this value from then
  // on.
  if (RectTransform* own = gameObject()->rectTransform()) viewWidth = own->rect().width;
  if (RectTransform* c = Content()) startPosition = c->anchoredPosition();
}

void UIScrollPage::OnDestroy() {
  mTween.Kill();
  onBegin = nullptr;
  onEnd = nullptr;
  onFinish = nullptr;
}

int UIScrollPage::PageCount() const {
  const RectTransform* c = Content();
  // Written as !(viewWidth > 0) so that a NaN width also counts as one page and never becomes a
  // divisor.
  if (!c || !(viewWidth > 0)) return 1;
  const double pages = std::ceil(static_cast<double>(c->rect().width) / viewWidth);
  // A content of 1000 in a view of 300 gives ceil(3.33) = 4 pages. The upper bound keeps the
  // conversion to int in range.
  return static_cast<int>(std::clamp(std::isfinite(pages) ? pages : 1.0, 1.0, 1e9));
}

void UIScrollPage::OnBeginDrag(PointerEventData&) {
  RectTransform* c = Content();
  if (!c) return;
  // A page animation still running would pull the content away from the finger.
  mTween.Kill();
  const Vector2 p = c->anchoredPosition();
  position = {p.x, p.y, 0};
  if (onBegin) {
    const auto fn = onBegin;
    GuardHook(this, "onBegin", [&] { fn(); });
  }
}

void UIScrollPage::OnEndDrag(PointerEventData& d) {
  if (!Content()) return;
  const float dx = (d.position - d.pressPosition).x;
  // A swipe of exactly the threshold still goes back. Beyond it, a drag to the right (dx > 0)
  // brings the previous page and one to the left the next.
  if (std::fabs(dx) <= nextPageThreshold)
    Animate();  // back
  else if (dx > 0)
    PageUp();
  else if (dx < 0)
    PageDown();
  // onFinish may have run inside the page change above and destroyed the pager.
  if (onEnd && !IsDestroyed()) {
    const auto fn = onEnd;
    GuardHook(this, "onEnd", [&] { fn(); });
  }
}

void UIScrollPage::PageDown() {
  if (currentPage >= PageCount()) return;
  const int32_t p = currentPage;
  currentPage = p + 1;
  // Page n lies at -(n - 1) * (viewWidth + offset), and the old number p is the new page's n - 1.
  // From page 1 with width 300 and offset 20 both forms give -320 if the drag began at 0;
  // otherwise the relative form keeps the starting deviation.
  position.x = isAbsolute ? -p * (viewWidth + offset) : position.x - viewWidth - offset;
  Animate();
  Finish(currentPage);
}

void UIScrollPage::PageUp() {
  if (currentPage < 2) return;
  const int32_t p = currentPage;
  currentPage = p - 1;
  // The new page is p - 1, so its factor is p - 2: going from page 3 to 2 gives -1 * 320 with
  // width 300 and offset 20.
  position.x = isAbsolute ? -(p - 2) * (viewWidth + offset) : position.x + viewWidth + offset;
  Animate();
  Finish(currentPage);
}

void UIScrollPage::MoveToPage(int32_t page) {
  RectTransform* c = Content();
  if (!c) return;
  const int32_t p = std::clamp(page, 1, PageCount());
  // Asking for the current page neither animates nor calls onFinish.
  if (p == currentPage) return;
  const Vector2 now = c->anchoredPosition();
  // Places by page number whatever isAbsolute says: page 4 with width 300 and offset 20 is at
  // -960. The height stays as it is.
  position = {-(p - 1) * (viewWidth + offset), now.y, 0};
  Animate();
  currentPage = p;
  Finish(p);
}

void UIScrollPage::Animate() {
  RectTransform* c = Content();
  if (!c) return;
  // Only one tween may drive the content at a time.
  mTween.Kill();
  // The pager moves the content now; the scroll view's own glide would fight it.
  if (ScrollView* s = target.get()) s->StopMovement();
  mTween = Tweens::Move(c, {position.x, position.y}, springStrength);
}

void UIScrollPage::Finish(int32_t page) {
  if (!onFinish) return;
  // Works on a copy, since the handler may replace onFinish while it runs; the callers set
  // currentPage beforehand, so the handler reads the new page.
  const auto fn = onFinish;
  GuardHook(this, "onFinish", [&] { fn(page); });
}

}  // namespace skiff::shell
