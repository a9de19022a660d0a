#pragma once
// The private copy a pixel-mask image edits: the pixels of its source
// sprite's rectangle (not the whole texture, so that an atlas sprite edits
// its own pixels), with a sprite over the whole copy to show it.
#include <memory>

#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"

namespace skiff::shell {

class MaskTexture {
 public:
  MaskTexture() = default;
  ~MaskTexture();
  MaskTexture(const MaskTexture&) = delete;
  MaskTexture& operator=(const MaskTexture&) = delete;

  // A fresh copy of `source` (its rect cut to its texture), uploaded at its
  // next draw. False, and the old copy kept, when the source has no texture,
  // an empty rect or pixels that cannot be read.
  bool Make(const Sprite& source);
  // Frees the copy and its sprite.
  void Clear();

  Texture* texture() const { return mTexture.get(); }
  Sprite* sprite() const { return mSprite.get(); }
  int width() const { return mTexture ? mTexture->width() : 0; }
  int height() const { return mTexture ? mTexture->height() : 0; }

 private:
  std::unique_ptr<Texture> mTexture;
  std::unique_ptr<Sprite> mSprite;
};

}  // namespace skiff::shell
