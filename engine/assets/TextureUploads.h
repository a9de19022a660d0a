#pragma once
// Where Texture::Apply sends the rows it changed. The render system sets
// the device side when it starts; without one (no renderer yet) the device
// copy catches up by version on its next draw.
#include <cstdint>
#include <functional>

#include "engine/core/Engine.h"

namespace skiff {

class Texture;

class TextureUploads final : public EngineSystem {
 public:
  explicit TextureUploads(Engine&) {}
  // `fromVersion` is the texture's version before these rows changed; a
  // device copy at another version needs the whole texture anyway.
  using Upload = std::function<void(const Texture&, uint64_t fromVersion, int firstRow, int rowCount)>;
  void SetUpload(Upload upload) { mUpload = std::move(upload); }
  void Send(const Texture& t, uint64_t fromVersion, int firstRow, int rowCount) const {
    if (mUpload) mUpload(t, fromVersion, firstRow, rowCount);
  }

 private:
  Upload mUpload;
};

}  // namespace skiff
