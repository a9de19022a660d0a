/*
 * Records draws into one list and swaps it with the published one at EndFrame, so readers see the
 * last finished frame while the next is being recorded.
 */
#include "engine/render/backends/null/NullRenderBackend.h"

namespace skiff {

void NullRenderBackend::BeginFrame(const FrameInfo& frame) {
  mFrame = frame;
  mCount = 0;
}

void NullRenderBackend::Draw(const DrawItem& item) {
  // Assigning into the entries of two frames ago reuses their storage.
  if (mCount < mCurrent.size())
    mCurrent[mCount] = item;
  else
    mCurrent.push_back(item);
  ++mCount;
}

void NullRenderBackend::EndFrame() {
  // Drops entries left over from a longer earlier frame before the list is published.
  mCurrent.resize(mCount);
  mLast.swap(mCurrent);
  mCount = 0;
  mLastFrame = mFrame;
  ++mFrames;
}

void NullRenderBackend::UpdateTextureRows(const Texture& texture, uint64_t fromVersion, int firstRow, int rowCount) {
  mRowUploads.push_back({texture.GetInstanceID(), fromVersion, firstRow, rowCount});
}

std::vector<std::string> NullRenderBackend::drawOrder() const {
  std::vector<std::string> out;
  out.reserve(mLast.size());
  for (const auto& d : mLast) out.push_back(d.name);
  return out;
}

const DrawItem* NullRenderBackend::Find(const std::string& name) const {
  // Draws can share a name, such as a renderer's parts; the earliest drawn is returned.
  for (const auto& d : mLast)
    if (d.name == name) return &d;
  return nullptr;
}

}  // namespace skiff
