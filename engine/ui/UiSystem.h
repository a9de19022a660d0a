#pragma once
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/ObjectRefList.h"
#include "engine/render/RenderBackend.h"

namespace skiff {

class Canvas;
class Graphic;

// One graphic in drawing order, with the canvas that draws it.
struct UiDraw {
  Graphic* graphic = nullptr;
  Canvas* canvas = nullptr;  // nearest enabled canvas
  int order = 0;             // canvas->renderOrder()
};

// The engine's canvases: lays root canvases out at the start of the Render
// phase and draws their graphics after the world's renderers.
//
// Drawing order: overlay canvases above camera canvases above world-space
// ones; within that by the canvas render order; equal orders by hierarchy
// (depth first, later siblings on top).
class UiSystem : public EngineSystem {
 public:
  explicit UiSystem(Engine& engine);

  void Register(Canvas* c);
  void Unregister(Canvas* c);
  // Enabled root canvases, in hierarchy order.
  std::vector<Canvas*> RootCanvases() const;
  // Every enabled graphic of every enabled canvas, back to front.
  std::vector<UiDraw> DrawOrder() const;
  // Fits every root canvas to the screen (through its scaler when it has one).
  void UpdateLayout();
  // Fits one canvas: its enabled scaler, or its own scale factor.
  static void Layout(Canvas* c);

 private:
  void Draw(RenderBackend& backend, const FrameInfo& frame);
  Engine& mEngine;
  ObjectRefList<Canvas> mCanvases;
};

}  // namespace skiff
