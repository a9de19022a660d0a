/*
 * Computes UI rectangles from anchors, pivot, anchored position and size delta, working them out
 * on each call instead of caching them. A rect depends on the parent's rect, so a query climbs the
 * chain of rect transforms until it meets a parent of another kind or none, which counts as an
 * empty rect. The offsets are not stored: their getters derive them from anchored position and
 * size delta, and their setters change those two.
 */
#include "engine/core/RectTransform.h"

namespace skiff {

SKIFF_DEFINE_TYPE(RectTransform, Transform::StaticType()) {
  t.describe("The anchor model of UI layout.");
  t.property("anchorMin", &RectTransform::anchorMin, &RectTransform::setAnchorMin,
             "Lower-left anchor, as a fraction of the parent's rect.");
  t.property("anchorMax", &RectTransform::anchorMax, &RectTransform::setAnchorMax,
             "Upper-right anchor, as a fraction of the parent's rect.");
  t.property("pivot", &RectTransform::pivot, &RectTransform::setPivot, "The pivot, as a fraction of this rect.");
  t.property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::setAnchoredPosition,
             "The pivot's position relative to the anchors' reference point.");
  t.property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::setSizeDelta,
             "The size beyond the anchors' span.");
  t.readWrite("offsetMin", &RectTransform::offsetMin, &RectTransform::setOffsetMin,
              "The lower-left corner relative to the lower-left anchor.");
  t.readWrite("offsetMax", &RectTransform::offsetMax, &RectTransform::setOffsetMax,
              "The upper-right corner relative to the upper-right anchor.");
  t.readOnly("rect", &RectTransform::rect, "This rect in its own local space (origin at the pivot).");
  t.method(
      "GetWorldCorners",
      +[](RectTransform& rt) {
        Vector3 corners[4];
        rt.GetWorldCorners(corners);
        return std::vector<Vector3>(corners, corners + 4);
      },
      "The world corners: bottom-left, top-left, top-right, bottom-right.");
  t.method("SetSizeWithCurrentAnchors", &RectTransform::SetSizeWithCurrentAnchors,
           "Sets the width (axis 0) or height (axis 1) keeping the anchors.")
      .params("axis", "size");
}

Vector2 RectTransform::offsetMin() const { return mAnchoredPosition - Vector2::Scale(mSizeDelta, mPivot); }

// Moves the lower-left corner and leaves the upper-right one in place. From pivot 0.5, size 100
// and position 0, offsetMin is -50; setting -30 gives d = 20, size 80 and position 10, and
// offsetMax is still 10 + 40 = 50.
void RectTransform::setOffsetMin(Vector2 v) {
  Vector2 d = v - offsetMin();
  mSizeDelta -= d;
  mAnchoredPosition += Vector2::Scale(d, Vector2{1, 1} - mPivot);
}

Vector2 RectTransform::offsetMax() const {
  return mAnchoredPosition + Vector2::Scale(mSizeDelta, Vector2{1, 1} - mPivot);
}

// The mirror case: from the same start, raising offsetMax from 50 to 70 gives size 120 and
// position 10, and offsetMin stays 10 - 60 = -50.
void RectTransform::setOffsetMax(Vector2 v) {
  Vector2 d = v - offsetMax();
  mSizeDelta += d;
  mAnchoredPosition += Vector2::Scale(d, mPivot);
}

Rect RectTransform::parentRect() const {
  if (auto* p = dynamic_cast<const RectTransform*>(parent())) return p->rect();
  return {};
}

Rect RectTransform::rect() const {
  Rect pr = parentRect();
  // Anchors 0 and 1 in a parent 200 wide with a size delta of -20 give a width of 180; with pivot
  // 0.5 the rect then starts at x = -90.
  Vector2 size = Vector2::Scale(mAnchorMax - mAnchorMin, pr.size()) + mSizeDelta;
  return {-mPivot.x * size.x, -mPivot.y * size.y, size.x, size.y};
}

// The point in the parent's local space from which anchoredPosition counts, lying between the
// anchors at the pivot's fraction. For a parent from -100 to 100, anchors 0 and 0.5 and pivot 0.5,
// the lerp gives 0.25 and the result is -50.
Vector2 RectTransform::AnchorReference() const {
  Rect pr = parentRect();
  return pr.min() + Vector2::Scale(pr.size(), Vector2::Lerp(mAnchorMin, mAnchorMax, mPivot));
}

Vector3 RectTransform::localPosition() const {
  Vector2 p = AnchorReference() + mAnchoredPosition;
  return {p.x, p.y, m_localPosition.z};
}

// Inverts localPosition(): x and y live on only as anchoredPosition, so a later change of anchors,
// pivot or parent size moves the object. Just z is kept in the base field.
void RectTransform::setLocalPosition(Vector3 p) {
  mAnchoredPosition = p.xy() - AnchorReference();
  m_localPosition.z = p.z;
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
  Rect r = rect();
  Matrix4x4 m = localToWorldMatrix();
  out[0] = m.MultiplyPoint({r.x, r.y, 0});
  out[1] = m.MultiplyPoint({r.x, r.y + r.height, 0});
  out[2] = m.MultiplyPoint({r.x + r.width, r.y + r.height, 0});
  out[3] = m.MultiplyPoint({r.x + r.width, r.y, 0});
}

// Solves the size formula of rect() for sizeDelta. With anchors spanning half of a parent 400
// wide, a width of 250 stores 250 - 200 = 50. An axis other than 0 means height.
void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  Rect pr = parentRect();
  if (axis == 0)
    mSizeDelta.x = size - (mAnchorMax.x - mAnchorMin.x) * pr.width;
  else
    mSizeDelta.y = size - (mAnchorMax.y - mAnchorMin.y) * pr.height;
}

}  // namespace skiff
