#include "engine/core/RectTransform.h"

namespace skiff {

SKIFF_DEFINE_TYPE(RectTransform, Transform::StaticType()) {
  t.property("anchorMin", &RectTransform::anchorMin, &RectTransform::setAnchorMin);
  t.property("anchorMax", &RectTransform::anchorMax, &RectTransform::setAnchorMax);
  t.property("pivot", &RectTransform::pivot, &RectTransform::setPivot);
  t.property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::setAnchoredPosition);
  t.property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::setSizeDelta);
}

Vector2 RectTransform::offsetMin() const { return mAnchoredPosition - Vector2::Scale(mSizeDelta, mPivot); }

void RectTransform::setOffsetMin(Vector2 v) {
  Vector2 d = v - offsetMin();
  mSizeDelta -= d;
  mAnchoredPosition += Vector2::Scale(d, Vector2{1, 1} - mPivot);
}

Vector2 RectTransform::offsetMax() const {
  return mAnchoredPosition + Vector2::Scale(mSizeDelta, Vector2{1, 1} - mPivot);
}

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
  Vector2 size = Vector2::Scale(mAnchorMax - mAnchorMin, pr.size()) + mSizeDelta;
  return {-mPivot.x * size.x, -mPivot.y * size.y, size.x, size.y};
}

Vector2 RectTransform::AnchorReference() const {
  Rect pr = parentRect();
  return pr.min() + Vector2::Scale(pr.size(), Vector2::Lerp(mAnchorMin, mAnchorMax, mPivot));
}

Vector3 RectTransform::localPosition() const {
  Vector2 p = AnchorReference() + mAnchoredPosition;
  return {p.x, p.y, m_localPosition.z};
}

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

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  Rect pr = parentRect();
  if (axis == 0) mSizeDelta.x = size - (mAnchorMax.x - mAnchorMin.x) * pr.width;
  else mSizeDelta.y = size - (mAnchorMax.y - mAnchorMin.y) * pr.height;
}

}  // namespace skiff
