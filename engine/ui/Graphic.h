#pragma once
#include "engine/assets/Material.h"
#include "engine/core/RectTransform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderBackend.h"
#include "engine/ui/VertexHelper.h"

namespace skiff {

class Canvas;

// Base of everything a canvas draws. Each frame it builds a mesh of quads
// in its object's local units (OnPopulateMesh; by default one tinted quad
// filling its RectTransform), hands it to the mesh effects on its object,
// then the mesh is placed on the screen, faded by the canvas groups above
// and cut by the backend to the rect masks above. It belongs to the nearest enabled canvas
// above it (or on its own object); without one it draws nothing.
class Graphic : public Behaviour {
  SKIFF_OBJECT(Graphic)
 public:
  Color color;
  bool raycastTarget = true;
  // How it is drawn; none: plainly. One shader is built in, "UI/MaskHollow"
  // (kHollowShader): the rect minus a hole given by the floats "_centerX",
  // "_centerY" (its centre, 0...1 of the screen from the bottom-left) and
  // "_sizeX", "_sizeY" (its half size as a fraction of the screen); the
  // backends have no shaders, so the hole is cut from the geometry.
  ObjectRef<Material> material;
  static constexpr const char* kHollowShader = "UI/MaskHollow";

  RectTransform* rectTransform() const;
  Canvas* canvas() const;

  // The part of the rect that is drawn, in local space.
  virtual Rect drawRect() const;
  // This frame's draw as `canvas` shows it: screen pixels, or world units
  // for world-space canvases. False when there is nothing to draw.
  bool BuildDraw(DrawItem& out, const Canvas& canvas) const;
  // The mesh in local units, after the mesh effects.
  void BuildMesh(VertexHelper& vh, const Canvas& canvas) const;
  // Whether a screen point, seen through `eventCamera` (null: overlay, where
  // world positions are screen pixels), falls inside the rect.
  bool Raycast(Vector2 screenPoint, const Camera* eventCamera, Vector3* worldHit = nullptr) const;

  // A world point in the draw space of `canvas`.
  static Vector3 ToDrawSpace(Vector3 world, const Canvas& canvas);

  void OnCreate() override;

 protected:
  // Texture, uv and text of the draw; false draws nothing.
  virtual bool FillDraw(DrawItem& out) const = 0;
  // The mesh in local units; `draw` holds what FillDraw gave.
  virtual void OnPopulateMesh(VertexHelper& vh, const DrawItem& draw, const Canvas& canvas) const;
  // A quad over `r` showing `uv`, in quad order.
  static void AddQuad(VertexHelper& vh, Rect r, Rect uv, Color32 c);

 private:
  void MakeMesh(VertexHelper& vh, const DrawItem& draw, const Canvas& canvas) const;
  // The mesh placed in the canvas's draw space as the draw's quads.
  static void ToQuads(const VertexHelper& vh, const Matrix4x4& m, float groupAlpha, const Canvas& canvas,
                      DrawItem& out);
  // The hollow shader: the draw's quads become its bounds minus the hole.
  static void CutHole(const Material& m, const Canvas& canvas, DrawItem& out);
};

}  // namespace skiff
