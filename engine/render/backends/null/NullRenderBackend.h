#pragma once
#include <vector>

#include "engine/render/RenderBackend.h"

namespace skiff {

// Draws nothing; keeps the draw list of the last finished frame, for
// headless runs and tests.
class NullRenderBackend final : public RenderBackend {
 public:
  void BeginFrame(const FrameInfo& frame) override;
  void Draw(const DrawItem& item) override;
  void EndFrame() override;
  void UpdateTextureRows(const Texture& texture, uint64_t fromVersion, int firstRow, int rowCount) override;

  // Every row band Texture::Apply sent, in order, until cleared.
  struct RowUpload {
    int textureId = 0;
    uint64_t fromVersion = 0;
    int firstRow = 0;
    int rowCount = 0;
  };
  const std::vector<RowUpload>& rowUploads() const { return mRowUploads; }
  void ClearRowUploads() { mRowUploads.clear(); }

  const std::vector<DrawItem>& drawList() const { return mLast; }
  const FrameInfo& lastFrame() const { return mLastFrame; }
  int framesRendered() const { return mFrames; }
  // The names in the last frame's drawing order.
  std::vector<std::string> drawOrder() const;
  // The last frame's draw of the named object, or null.
  const DrawItem* Find(const std::string& name) const;

 private:
  std::vector<DrawItem> mCurrent;
  size_t mCount = 0;  // draws of the frame being recorded
  std::vector<DrawItem> mLast;
  FrameInfo mFrame;
  FrameInfo mLastFrame;
  int mFrames = 0;
  std::vector<RowUpload> mRowUploads;
};

}  // namespace skiff
