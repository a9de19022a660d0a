/*
 * Runs the registered GUI drawers inside a render pass and converts what Dear ImGui produces into
 * the backend's draw items. The constructor creates the context and font texture and adds the
 * pass. Each Pass opens a frame, runs the drawers, adds the queued debug lines and hands the
 * result to Submit. ImGui measures y down from the top while the renderer measures it up from the
 * bottom, so positions, clip rectangles and texture coordinates are flipped on the way.
 */
#include "engine/gui/GuiSystem.h"

#include <imgui.h>

#include <algorithm>

#include "engine/core/Guard.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiSystem.h"

namespace skiff {

namespace {
ImU32 ToImColor(Color c) {
  // Clamping comes first so that a value outside 0 to 1 cannot spill into the neighbouring
  // channel's bits; 0.5 gives 127.5, rounded to 128.
  auto byte = [](float f) { return static_cast<ImU32>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
  return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

// Each system has its own GUI context; calls are made with it current.
class ContextScope {
 public:
  explicit ContextScope(ImGuiContext* c) : mOld(ImGui::GetCurrentContext()) { ImGui::SetCurrentContext(c); }
  ~ContextScope() { ImGui::SetCurrentContext(mOld); }

 private:
  ImGuiContext* mOld;
};
}  // namespace

GuiSystem::GuiSystem(Engine& engine) {
  // After the UI's pass, so the GUI draws on top of the canvases.
  engine.System<UiSystem>();
  mContext = ImGui::CreateContext();
  ContextScope scope(mContext);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing written beside the program
  io.LogFilename = nullptr;
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  // The GUI's atlas rows run top to bottom, a texture's bottom to top.
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  const size_t row = static_cast<size_t>(w) * 4;
  // With h = 64, source row 0 lands in row 63. Submit flips v to match, so the two must change
  // together.
  for (int y = 0; y < h; ++y)
    std::copy_n(pixels + static_cast<size_t>(y) * row, row, rgba.data() + static_cast<size_t>(h - 1 - y) * row);
  mFontTexture = std::make_unique<Texture>(w, h);
  mFontTexture->SetPixels(std::move(rgba));
  mFontTexture->setName("GuiFont");
  // The ID is the Texture pointer itself. Submit casts it back, so a drawer that shows its own
  // image must also pass a Texture pointer.
  io.Fonts->SetTexID(mFontTexture.get());
  engine.System<RenderSystem>().AddPass([this](RenderBackend& b, const FrameInfo& f) { Pass(b, f); });
}

GuiSystem::~GuiSystem() { ImGui::DestroyContext(mContext); }

int GuiSystem::AddDrawer(Drawer drawer) {
  mDrawers.emplace_back(mNextId, std::move(drawer));
  return mNextId++;
}

// The entry is emptied rather than erased, because erasing would shift the others while Pass is
// indexing them. An unknown id does nothing.
void GuiSystem::RemoveDrawer(int id) {
  for (auto& d : mDrawers)
    if (d.first == id) d.second = nullptr;  // dropped after the running frame
}

// Queues a line for the next Pass to draw. The points are world positions when the frame has a
// camera, otherwise screen pixels counted from the bottom-left.
void GuiSystem::DrawLine(Vector3 from, Vector3 to, Color colour) {
  // One frame's worth at most: a script logging lines every frame with the
  // GUI switched off cannot grow the list.
  if (!debugLines || mLines.size() >= 65536) return;
  mLines.push_back({from, to, colour});
}

void GuiSystem::Label(Rect rect, const std::string& text, Color colour) {
  // ImGui accepts drawing only between NewFrame and Render, so a label requested outside a running
  // drawer is dropped. The rectangle is in pixels from the top-left.
  if (!mInFrame) return;
  ImDrawList* list = ImGui::GetForegroundDrawList();
  const ImVec2 lo(rect.x, rect.y), hi(rect.x + rect.width, rect.y + rect.height);
  list->PushClipRect(lo, hi, true);
  list->AddText(lo, ToImColor(colour), text.data(), text.data() + text.size());
  list->PopClipRect();
}

void GuiSystem::Pass(RenderBackend& backend, const FrameInfo& frame) {
  // Emptied entries are erased here, before any drawer runs and before the loop's count is taken.
  std::erase_if(mDrawers, [](const auto& d) { return !d.second; });
  if (!debugLines) mLines.clear();
  mLastDraws = 0;
  if ((mDrawers.empty() && mLines.empty()) || frame.screenWidth <= 0 || frame.screenHeight <= 0) return;
  ContextScope scope(mContext);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(frame.screenWidth), static_cast<float>(frame.screenHeight));
  // A fixed step: ImGui's own timing advances per drawn frame, not by the clock.
  io.DeltaTime = 1.0f / 60;
  ImGui::NewFrame();
  mInFrame = true;
  // A drawer added by a drawer first runs in the next frame.
  const size_t n = mDrawers.size();
  for (size_t i = 0; i < n; ++i)
    if (mDrawers[i].second) GuardHook(nullptr, "GUI drawer", [&] { mDrawers[i].second(); });
  const float height = static_cast<float>(frame.screenHeight);
  ImDrawList* list = ImGui::GetForegroundDrawList();
  // Drawn after the drawers, so lines they queue appear in this same frame.
  for (const Line& l : mLines) {
    auto screen = [&](Vector3 p) {
      const Vector2 s = frame.camera ? frame.camera->WorldToScreenPoint(p).xy() : p.xy();
      // On a 600-pixel-high screen, y = 100 from the bottom becomes 500 from the top.
      return ImVec2(s.x, height - s.y);
    };
    list->AddLine(screen(l.from), screen(l.to), ToImColor(l.colour));
  }
  mLines.clear();
  mInFrame = false;
  ImGui::Render();
  ++mFrames;
  Submit(backend, frame);
}

void GuiSystem::Submit(RenderBackend& backend, const FrameInfo& frame) {
  const ImDrawData* data = ImGui::GetDrawData();
  if (!data) return;
  const float height = static_cast<float>(frame.screenHeight);
  for (int l = 0; l < data->CmdListsCount; ++l) {
    const ImDrawList* list = data->CmdLists[l];
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback || cmd.ElemCount == 0) continue;
      // One item is reused for all commands, so whatever the previous one left, its quads above
      // all, must be cleared first.
      mItem.Reset();
      mItem.name = "GUI";
      mItem.type = "GUI";
      mItem.space = DrawSpace::Screen;
      mItem.texture = ObjectRef<Texture>(static_cast<Texture*>(cmd.GetTexID()));
      // GUI clip rects are from the top-left; draws' from the bottom-left.
      const ImVec4 c = cmd.ClipRect;
      mItem.clipped = true;
      // ClipRect holds the left, top, right and bottom edges. With height 600, (10, 20, 110, 70)
      // becomes x 10, y 530, width 100, height 50.
      mItem.clipRect = {c.x, height - c.w, c.z - c.x, c.w - c.y};
      mItem.rect = mItem.clipRect;
      auto vertex = [&](unsigned idx) {
        // Indices are relative to the command's own VtxOffset, not to the start of the list's
        // vertex buffer.
        const ImDrawVert& v = list->VtxBuffer[static_cast<int>(cmd.VtxOffset + idx)];
        const ImU32 col = v.col;
        return DrawVertex{{v.pos.x, height - v.pos.y},
                          Color{static_cast<float>((col >> IM_COL32_R_SHIFT) & 0xff) / 255.0f,
                                static_cast<float>((col >> IM_COL32_G_SHIFT) & 0xff) / 255.0f,
                                static_cast<float>((col >> IM_COL32_B_SHIFT) & 0xff) / 255.0f,
                                static_cast<float>((col >> IM_COL32_A_SHIFT) & 0xff) / 255.0f},
                          {v.uv.x, 1 - v.uv.y}};
      };
      // Triangles go as quads with the last corner twice.
      for (unsigned e = 0; e + 2 < cmd.ElemCount; e += 3) {
        const ImDrawIdx* idx = &list->IdxBuffer[static_cast<int>(cmd.IdxOffset + e)];
        const DrawVertex a = vertex(idx[0]), b = vertex(idx[1]), d = vertex(idx[2]);
        for (const DrawVertex& v : {a, b, d, d}) mItem.quads.push_back(v);
      }
      backend.Draw(mItem);
      ++mLastDraws;
    }
  }
}

}  // namespace skiff
