#pragma once
// A fog layer over a UI image: scripts clear it with a soft round brush,
// read back how clear a point is, and save and restore its pixels. It edits
// a private copy of its image's sprite (only that sprite's rectangle), made
// by Init().
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "shell/world/MaskTexture.h"

namespace skiff::shell {

class UIFogImage : public Behaviour {
  SKIFF_OBJECT(UIFogImage)
 public:
  int radius = 15;  // inner brush radius in texture pixels: fully cleared
  int alpha = 40;   // outer radius: the soft edge runs from radius to here

  // First call: takes the image of this object and its sprite. Every call:
  // a fresh copy of that sprite shown on the image (the unbroken fog).
  void Init();
  // Clears the fog around `pos`, in the image's local space from its
  // centre. Alpha is only ever lowered; the copy is uploaded when it changed.
  void SetPixel(Vector2 pos);
  // The alpha at `pos` (mapped as for SetPixel); off the texture the
  // nearest edge pixel, and 1 before Init.
  float GetPixelAlpha(Vector2 pos) const;
  // Every pixel of the copy, rows from the bottom (none before Init).
  std::vector<Color> GetPixels() const;
  // Replaces every pixel and uploads; a wrong count changes nothing.
  void SetPixels(const std::vector<Color>& colors);

  Texture* workingTexture() const { return mTexture.texture(); }
  Vector2 scale() const { return mScale; }
  bool isInit() const { return mIsInit; }

  void OnDestroy() override;

 private:
  // The texture pixel `pos` falls on; false when it cannot be mapped (no
  // copy, a zero or non-finite scale, a position that is no number).
  bool Map(Vector2 pos, int64_t& x, int64_t& y) const;

  ObjectRef<Image> mImage;
  ObjectRef<Sprite> mSprite;
  MaskTexture mTexture;
  Vector2 mScale;
  bool mIsInit = false;
  bool mWarned = false;
};

}  // namespace skiff::shell
