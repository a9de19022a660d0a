#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace skiff {

class Canvas;

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

// Sets the scale factor of the root canvas on its object, which then sizes
// its rect to screen / scale and its localScale to scale. With
// ScaleWithScreenSize and MatchWidthOrHeight:
//   scale = 2 ^ lerp(log2(screenW / refW), log2(screenH / refH), match)
// so match 0 keeps the reference width, 1 the reference height. Applied when
// enabled, when a setting changes, and every frame before drawing.
class CanvasScaler : public Behaviour {
  SKIFF_OBJECT(CanvasScaler)
 public:
  ScaleMode uiScaleMode() const { return mScaleMode; }
  void setUiScaleMode(ScaleMode m);
  Vector2 referenceResolution() const { return mReferenceResolution; }
  void setReferenceResolution(Vector2 r);
  ScreenMatchMode screenMatchMode() const { return mMatchMode; }
  void setScreenMatchMode(ScreenMatchMode m);
  float matchWidthOrHeight() const { return mMatch; }
  void setMatchWidthOrHeight(float m);  // clamped to 0..1
  // The scale used by ConstantPixelSize.
  float constantScaleFactor() const { return mConstantScale; }
  void setConstantScaleFactor(float s);

  // The scale for the current screen size.
  float scale() const;
  // Pushes scale() into the canvas on this object.
  void Apply();

  void OnEnable() override;
  void OnDisable() override;

 private:
  void ApplyIfLive();
  ScaleMode mScaleMode = ScaleMode::ScaleWithScreenSize;
  Vector2 mReferenceResolution{720, 1280};
  ScreenMatchMode mMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float mMatch = 0;
  float mConstantScale = 1;
};

}  // namespace skiff
