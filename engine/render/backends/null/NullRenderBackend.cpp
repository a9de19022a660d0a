#include "engine/render/backends/null/NullRenderBackend.h"

namespace skiff {

void NullRenderBackend::BeginFrame(const FrameInfo& frame) {
  mFrame = frame;
  mCurrent.clear();
}

void NullRenderBackend::Draw(const DrawItem& item) { mCurrent.push_back(item); }

void NullRenderBackend::EndFrame() {
  mLast.swap(mCurrent);
  mCurrent.clear();
  mLastFrame = mFrame;
  ++mFrames;
}

std::vector<std::string> NullRenderBackend::drawOrder() const {
  std::vector<std::string> out;
  out.reserve(mLast.size());
  for (const auto& d : mLast) out.push_back(d.name);
  return out;
}

const DrawItem* NullRenderBackend::Find(const std::string& name) const {
  for (const auto& d : mLast)
    if (d.name == name) return &d;
  return nullptr;
}

}  // namespace skiff
