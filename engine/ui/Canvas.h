#pragma once
#include <vector>

#include "engine/core/RectTransform.h"
#include "engine/render/Camera.h"

namespace skiff {

class Graphic;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

// The root of a piece of UI. A root canvas in a screen-space mode is sized
// to the screen: its rect is the screen divided by scaleFactor and its
// localScale is scaleFactor, so in overlay mode world positions under it are
// screen pixels. A canvas below another one is nested: it shares the root's
// mode and scale, and draws at its parent's order unless overrideSorting.
class Canvas : public Behaviour {
  SKIFF_OBJECT(Canvas)
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;
  bool overrideSorting = false;
  // ScreenSpaceCamera: the camera it is placed in front of; WorldSpace: the
  // camera events are seen through. Empty: the main camera.
  ObjectRef<Camera> worldCamera;
  float planeDistance = 100;  // ScreenSpaceCamera: distance in front of the camera

  RectTransform* rectTransform() const;
  bool isRootCanvas() const;
  // The topmost enabled canvas at or above this one.
  Canvas* rootCanvas() const;
  // The nearest enabled canvas above this one, or null.
  Canvas* parentCanvas() const;
  // The order this canvas's graphics draw at.
  int renderOrder() const;
  // The root's mode.
  RenderMode effectiveRenderMode() const;

  // Canvas units to screen units; only a root canvas has its own.
  float scaleFactor() const;
  void setScaleFactor(float s);

  // The camera that sees this canvas; null when it draws as an overlay.
  const Camera* eventCamera() const;
  // The enabled graphics drawn by this canvas (not by nested ones), in
  // hierarchy order.
  std::vector<Graphic*> graphics() const;

  // Fits a root screen-space canvas to the screen at the current scale
  // factor; nothing for nested or world-space canvases.
  void UpdateRootRect();

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  float mScaleFactor = 1;
};

}  // namespace skiff
