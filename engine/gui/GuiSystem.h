#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Texture.h"
#include "engine/core/Engine.h"
#include "engine/render/RenderBackend.h"

struct ImGuiContext;

namespace skiff {

// The immediate-mode GUI: once per frame, on top of the UI, it runs one GUI
// frame in which every drawer adds what it shows, then hands the GUI's
// triangles to the render backend as screen-space draws (the null backend
// records them; SDL2 draws them with its geometry call). No drawer and no
// debug line: no GUI frame at all.
//
// GUI coordinates are screen pixels from the top-left.
class GuiSystem : public EngineSystem {
 public:
  explicit GuiSystem(Engine& engine);
  ~GuiSystem() override;

  using Drawer = std::function<void()>;
  // Runs `drawer` in every GUI frame until removed; returns its id.
  int AddDrawer(Drawer drawer);
  void RemoveDrawer(int id);

  // Inside a drawer: `text` in `colour` at the top-left of `rect`, cut to it.
  void Label(Rect rect, const std::string& text, Color colour);

  // Debug lines, in world units (through the frame's camera) or, with no
  // camera, screen pixels from the bottom-left. Drawn in the next GUI frame
  // when switched on (development views), then dropped.
  bool debugLines = false;
  void DrawLine(Vector3 from, Vector3 to, Color colour);

  int framesRun() const { return mFrames; }
  // Draws the last GUI frame handed to the backend.
  int lastDrawCount() const { return mLastDraws; }

 private:
  void Pass(RenderBackend& backend, const FrameInfo& frame);
  void Submit(RenderBackend& backend, const FrameInfo& frame);

  struct Line {
    Vector3 from, to;
    Color colour;
  };
  ImGuiContext* mContext = nullptr;
  std::unique_ptr<Texture> mFontTexture;
  std::vector<std::pair<int, Drawer>> mDrawers;
  std::vector<Line> mLines;
  int mNextId = 1;
  int mFrames = 0;
  int mLastDraws = 0;
  bool mInFrame = false;
  DrawItem mItem;
};

}  // namespace skiff
