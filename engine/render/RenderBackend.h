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

struct DrawVertex {
  Vector2 position;  // in the draw's space
  Color color;       // the colour drawn, alpha included
  Vector2 uv;        // texture coordinates, origin bottom-left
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
  // What is drawn: quads of four vertices each, corners in the order
  // bottom-left, top-left, top-right, bottom-right. Empty: one quad over
  // `rect` showing `uv`, tinted `color` at `alpha` (nothing for a text).
  std::vector<DrawVertex> quads;
  // Pixels outside the clip rect (screen pixels, origin bottom-left) are
  // left alone.
  bool clipped = false;
  Rect clipRect;
  // World quads put on whole device pixels: quads meeting on an edge then
  // leave no unlit pixels between them (tile maps).
  bool snapToPixels = false;

  void AddQuad(const Vector2 corners[4], const Rect& uvRect, Color c) {
    const Vector2 uvs[4] = {{uvRect.x, uvRect.y},
                            {uvRect.x, uvRect.y + uvRect.height},
                            {uvRect.x + uvRect.width, uvRect.y + uvRect.height},
                            {uvRect.x + uvRect.width, uvRect.y}};
    for (int i = 0; i < 4; ++i) quads.push_back({corners[i], c, uvs[i]});
  }
  // Back to a fresh item, keeping the storage for reuse.
  void Reset() {
    std::vector<DrawVertex> keep = std::move(quads);
    keep.clear();
    *this = DrawItem{};
    quads = std::move(keep);
  }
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
  // Texture::Apply changed rows firstRow .. firstRow + rowCount - 1 (from
  // the bottom) of `texture`, which was at `fromVersion` before. A device
  // copy at that version takes just those rows; any other copy is
  // refreshed whole on its next draw, as always.
  virtual void UpdateTextureRows(const Texture& texture, uint64_t fromVersion, int firstRow, int rowCount) {
    (void)texture, (void)fromVersion, (void)firstRow, (void)rowCount;
  }
};

}  // namespace skiff
