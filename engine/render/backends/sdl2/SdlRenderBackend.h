#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/RenderBackend.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
union SDL_Event;

namespace skiff {

// A frame read back from the device: RGBA, 4 bytes a pixel, rows top to
// bottom (as image files keep them).
struct FrameImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  // The pixel at (x, y) from the top-left corner, as 0xRRGGBBAA.
  uint32_t At(int x, int y) const;
  // Writes a PNG; false (logged) when the file cannot be written.
  bool WritePng(const std::string& path) const;
};

// Draws through an SDL_Renderer: each batch of consecutive quads that share
// a texture and a clip rect is one SDL_RenderGeometry call, with alpha
// blending. A texture goes to the device on first use and again whenever
// its version changes. Screen-space pictures are filtered linearly, world
// ones by nearest texel; screen-space vertices sit on whole pixels. A frame
// that would draw exactly what the last one
// drew is neither drawn nor presented again, so an unchanging screen costs
// next to nothing.
class SdlRenderBackend final : public RenderBackend {
 public:
  // Draws into a window the caller keeps open for the backend's lifetime.
  // `software` asks for SDL's software renderer; `vsync` paces presents
  // where the driver allows it. Null (and `error` set) when SDL refuses.
  static std::unique_ptr<SdlRenderBackend> ForWindow(SDL_Window* window, bool software, bool vsync,
                                                     std::string* error = nullptr);
  // Draws into memory with the software renderer, sized to each frame's
  // screen; needs no video driver.
  static std::unique_ptr<SdlRenderBackend> Offscreen(std::string* error = nullptr);
  ~SdlRenderBackend() override;

  void BeginFrame(const FrameInfo& frame) override;
  void Draw(const DrawItem& item) override;
  void EndFrame() override;
  // SDL_UpdateTexture on the changed band of a device copy that was current.
  void UpdateTextureRows(const Texture& texture, uint64_t fromVersion, int firstRow, int rowCount) override;

  // Keeps a copy of each finished frame's pixels, read before the frame is
  // shown (a window's buffer is gone after that), for screenshots.
  void setKeepFrames(bool keep) { mKeepFrames = keep; }
  // The last frame kept (empty before one was).
  const FrameImage& lastFrameImage() const { return mImage; }
  // The next frame draws even when it is unchanged (the window was exposed).
  void Invalidate() { mForceDraw = true; }

  std::string rendererName() const;
  // Geometry calls of the last frame that drew.
  int batches() const { return mLastBatches; }
  // Texture uploads so far, first ones and updates.
  int uploads() const { return mUploads; }
  // Frames drawn, and frames left alone because nothing changed.
  int framesDrawn() const { return mFramesDrawn; }
  int framesSkipped() const { return mFramesSkipped; }

 private:
  struct Vertex {  // the layout of SDL_Vertex
    float x, y;
    uint8_t r, g, b, a;
    float u, v;
  };
  struct ClipVertex {  // a device vertex with its colour unrounded
    float x, y, r, g, b, a, u, v;
  };
  struct Batch {
    const Texture* texture;  // null: untextured; read in this frame only
    ObjectRef<Texture> textureRef;
    uint64_t textureVersion;
    bool smooth;  // linear filtering
    bool clipped;
    int clip[4];  // x, y, w, h in device pixels, top-left origin
    int firstVertex;
    int vertices;
    int firstIndex;  // indices count from firstVertex
    int indices;
    bool operator==(const Batch& o) const;
  };
  struct DeviceTexture {
    ObjectRef<Texture> source;
    SDL_Texture* texture = nullptr;
    uint64_t version = 0;
    int width = 0;
    int height = 0;
  };

  SdlRenderBackend() = default;
  bool mVsync = false;    // asked for
  bool mVsyncOn = false;  // as set now
  static int WatchWindow(void* self, SDL_Event* e);
  bool MakeOffscreenRenderer(int width, int height, std::string* error);
  void DestroyTextures();
  // The device copy of `t`, uploaded or refreshed as needed; null when it
  // has no pixels or the device refuses it.
  SDL_Texture* DeviceTextureFor(const Texture* t);
  // Appends one quad of device vertices (cut to reach when it lies far off
  // the screen) with its triangles, indices counting from `origin`.
  void AppendQuad(const ClipVertex quad[4], int origin);
  static Vertex ToVertex(const ClipVertex& c);
  void Execute();
  void SweepTextures();

  SDL_Window* mWindow = nullptr;
  SDL_Renderer* mRenderer = nullptr;
  SDL_Surface* mSurface = nullptr;  // offscreen target
  bool mOffscreen = false;
  int mRefusedWidth = -1, mRefusedHeight = -1;
  bool mKeepFrames = false;
  bool mForceDraw = true;

  FrameInfo mFrame;
  int mOutputWidth = 0;
  int mOutputHeight = 0;
  // Screen pixels to device pixels.
  float mScaleX = 1, mScaleY = 1;
  // World units to screen pixels for this frame's camera: an orthographic
  // view is affine (origin, x axis, y axis); others go point by point.
  bool mHasCamera = false;
  bool mPerspective = false;
  Vector2 mWorldOrigin, mWorldX, mWorldY;

  // This frame's draws, and the last drawn frame's to compare with.
  std::vector<Vertex> mVertices, mPrevVertices;
  std::vector<Batch> mBatches, mPrevBatches;
  Color mPrevClear{-1, -1, -1, -1};
  int mPrevWidth = -1, mPrevHeight = -1;
  std::vector<int> mFrameIndices, mPrevIndices;
  std::vector<ClipVertex> mClipA, mClipB;
  // How far off the screen geometry may reach before it is cut, in pixels.
  static constexpr float MARGIN = 4096;

  std::unordered_map<uint32_t, DeviceTexture> mTextures;
  std::vector<uint8_t> mStaging;
  FrameImage mImage;
  int mLastBatches = 0;
  int mUploads = 0;
  int mFramesDrawn = 0;
  int mFramesSkipped = 0;
};

}  // namespace skiff
