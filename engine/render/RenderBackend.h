#pragma once
// The seam between the scene and whatever puts pixels on the screen. Each
// frame the render system hands the backend its draws in drawing order,
// back to front.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/Texture.h"
#include "engine/core/Math.h"

namespace skiff {

class Camera;

// Where a draw's rect lives: world units (seen through the frame's camera)
// or screen pixels (origin bottom-left).
enum class DrawSpace { World, Screen };

// One corner of a drawn mesh, in the draw's space.
struct DrawVertex {
  Vector2 position;
  Color color;  // multiplies the texture; the alpha to draw with
  Vector2 uv;   // texture fractions, origin bottom-left
};

struct DrawItem {
  std::string name;  // the drawing object's name
  int objectId = 0;  // instance id of the renderer or graphic component
  std::string type;  // its registered type name
  DrawSpace space = DrawSpace::World;
  int sortingLayer = 0;  // layer value (renderers); 0 for UI
  int sortingOrder = 0;  // renderer order, or the canvas order a graphic draws at
  Rect rect;             // axis-aligned bounds of the drawn quad
  Color color;           // the tint as set
  float alpha = 1;       // alpha to draw with: tint alpha times group alpha
  ObjectRef<Texture> texture;
  Rect uv{0, 0, 1, 1};
  std::string text;  // text graphics only
  int fontSize = 0;
  // Triangles, three indices into `vertices` each. Empty: the rect with
  // uv, tinted by color and alpha, is drawn as one quad.
  std::vector<DrawVertex> vertices;
  std::vector<int> indices;
  // Already applied to the mesh: what lies outside this rect was cut away.
  bool clipped = false;
  Rect clipRect;
};

struct FrameInfo {
  int screenWidth = 0;
  int screenHeight = 0;
  const Camera* camera = nullptr;  // the main camera, or null
  Color clearColor{0, 0, 0, 1};
  int64_t frame = 0;
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual void BeginFrame(const FrameInfo& frame) = 0;
  virtual void Draw(const DrawItem& item) = 0;
  virtual void EndFrame() = 0;
};

}  // namespace skiff
