/*
 * Passes drag events from the event system, or from scripts calling the same entry points, to the
 * script handles set on the component. Three of the four handlers simply fire their handle; the
 * movement handler first converts the pointer position into the parent's local space and adds it
 * as a third argument. The parent and the last point are kept between movements.
 */
#include "shell/ui/DragListener.h"

#include "engine/ui/RectTransformUtility.h"
#include "shell/ui/ListenerGet.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(DragListener, Behaviour::StaticType()) {
  t.describe("Forwards drags on its UI element to script functions, with the point in the parent's space.");
  t.field("onBeginDrag", &DragListener::onBeginDrag, "Called when a drag starts: onBeginDrag(go, eventData).");
  t.field("onDrag", &DragListener::onDrag, "Called on every drag movement: onDrag(go, eventData, localPoint).");
  t.field("onEndDrag", &DragListener::onEndDrag, "Called when the drag ends: onEndDrag(go, eventData).");
  t.field("onDrop", &DragListener::onDrop, "Called when a drag ends over it: onDrop(go, eventData).");
  t.method("OnBeginDrag", &EntryPoint<DragListener, &DragListener::OnBeginDrag>,
           "Reports the start of a drag, as the event system does.")
      .params("eventData");
  t.method("OnDrag", &EntryPoint<DragListener, &DragListener::OnDrag>,
           "Reports a drag movement, as the event system does.")
      .params("eventData");
  t.method("OnEndDrag", &EntryPoint<DragListener, &DragListener::OnEndDrag>,
           "Reports the end of a drag, as the event system does.")
      .params("eventData");
  t.method("OnDrop", &EntryPoint<DragListener, &DragListener::OnDrop>,
           "Reports a drag ended over it, as the event system does.")
      .params("eventData");
  // Declared without the data forms: they assign to a `data` member, which this class does not
  // have.
  ListenerGet<DragListener>::Declare<false>(t);
}

void DragListener::OnBeginDrag(PointerEventData& eventData) { FireHandle(onBeginDrag, gameObject(), &eventData); }

void DragListener::OnDrag(PointerEventData& eventData) {
  // With no handler the parent lookup and the conversion are skipped too, so pos() keeps the last
  // point computed for a handler.
  if (!onDrag) return;
  // The cast gives null for a missing parent or a plain Transform, so the lookup is tried again on
  // the next movement.
  if (!mParent) mParent = dynamic_cast<RectTransform*>(transform()->parent());
  // No rect parent, or a point off the parent's plane: the last point
  // stands.
  Vector2 local;
  if (RectTransform* p = mParent.get())
    if (RectTransformUtility::ScreenPointToLocalPointInRectangle(p, eventData.position,
                                                                 eventData.enterEventCamera.get(), &local))
      mPos = local;
  FireHandle(onDrag, gameObject(), &eventData, mPos);
}

void DragListener::OnEndDrag(PointerEventData& eventData) { FireHandle(onEndDrag, gameObject(), &eventData); }

void DragListener::OnDrop(PointerEventData& eventData) { FireHandle(onDrop, gameObject(), &eventData); }

void DragListener::OnDestroy() {
  onBeginDrag.Dispose();
  onDrag.Dispose();
  onEndDrag.Dispose();
  onDrop.Dispose();
}

}  // namespace skiff::shell
