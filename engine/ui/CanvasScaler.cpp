/*
 * Works out a scale from the screen size and the settings, and pushes it into the canvas on the
 * same object. Each setter stores its value and then goes through ApplyIfLive, so settings made
 * before the component is live wait for OnEnable. Disabling puts the canvas back to scale 1.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/ui/Canvas.h"

namespace skiff {

SKIFF_DEFINE_TYPE(CanvasScaler, Behaviour::StaticType()) {
  t.describe("Sets the scale factor of the root canvas on its object.");
  t.property("uiScaleMode", &CanvasScaler::uiScaleMode, &CanvasScaler::setUiScaleMode, "A ScaleMode value.");
  t.property("referenceResolution", &CanvasScaler::referenceResolution, &CanvasScaler::setReferenceResolution,
             "The resolution the UI is designed for.");
  t.property("screenMatchMode", &CanvasScaler::screenMatchMode, &CanvasScaler::setScreenMatchMode,
             "A ScreenMatchMode value.");
  t.property("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight, &CanvasScaler::setMatchWidthOrHeight,
             "0 keeps the reference width, 1 the reference height.");
  t.property("scaleFactor", &CanvasScaler::constantScaleFactor, &CanvasScaler::setConstantScaleFactor,
             "The scale used by ConstantPixelSize.");
  t.readOnly("scale", &CanvasScaler::scale, "The scale for the current screen size.");
  t.method("Apply", &CanvasScaler::Apply, "Pushes the scale into the canvas on this object now.");
}

void CanvasScaler::setUiScaleMode(ScaleMode m) {
  mScaleMode = m;
  ApplyIfLive();
}

void CanvasScaler::setReferenceResolution(Vector2 r) {
  mReferenceResolution = r;
  ApplyIfLive();
}

void CanvasScaler::setScreenMatchMode(ScreenMatchMode m) {
  mMatchMode = m;
  ApplyIfLive();
}

void CanvasScaler::setMatchWidthOrHeight(float m) {
  mMatch = std::isnan(m) ? 0.0f : std::clamp(m, 0.0f, 1.0f);
  ApplyIfLive();
}

void CanvasScaler::setConstantScaleFactor(float s) {
  mConstantScale = s > 0 && std::isfinite(s) ? s : 1.0f;
  ApplyIfLive();
}

float CanvasScaler::scale() const {
  if (mScaleMode == ScaleMode::ConstantPixelSize) return mConstantScale;
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  const Vector2 ref = mReferenceResolution;
  // Without a usable screen or reference size the scale is 1, which also keeps zero and negative
  // ratios out of the logarithms below.
  if (w <= 0 || h <= 0 || ref.x <= 0 || ref.y <= 0) return 1;
  const float sx = w / ref.x, sy = h / ref.y;
  switch (mMatchMode) {
    case ScreenMatchMode::Expand:
      // The smaller ratio leaves the canvas at least as large as the reference on both axes;
      // Shrink's larger ratio leaves it no larger on either.
      return std::min(sx, sy);
    case ScreenMatchMode::Shrink:
      return std::max(sx, sy);
    case ScreenMatchMode::MatchWidthOrHeight:
      break;
  }
  const float lw = std::log2(sx), lh = std::log2(sy);
  // Blending logarithms lets opposite ratios cancel: sx 2 and sy 0.5 at match 0.5 give 2^0 = 1,
  // where a plain average would give 1.25.
  return std::exp2(lw + (lh - lw) * mMatch);
}

void CanvasScaler::Apply() {
  Canvas* c = GetComponent<Canvas>();
  // A nested canvas reports its root's scale, so only a root is given one.
  if (!c || !c->isRootCanvas()) return;
  c->setScaleFactor(scale());
}

void CanvasScaler::ApplyIfLive() {
  if (hooksLive() && isActiveAndEnabled()) Apply();
}

void CanvasScaler::OnEnable() { Apply(); }

void CanvasScaler::OnDisable() {
  if (Canvas* c = GetComponent<Canvas>(); c && !c->IsDestroyed()) c->setScaleFactor(1);
}

}  // namespace skiff
