#pragma once
#include "engine/assets/Texture.h"
#include "engine/core/Math.h"

namespace skiff {

// A region of a texture drawn as one picture.
class Sprite final : public Object {
  SKIFF_OBJECT(Sprite)
 public:
  Sprite() = default;
  // `rect` in texture pixels; an empty rect means the whole texture.
  Sprite(Texture* texture, Rect rect = {}, Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100);
  // For scripts: a sprite over `rect` of `texture` (pixels, origin
  // bottom-left; `pivot` a fraction of the rect), kept with the engine's
  // assets like Texture::Create. Null (logged) without a texture, for a rect
  // not inside it or empty, a non-finite pivot or pixelsPerUnit not above 0.
  static Sprite* Create(Texture* texture, Rect rect, Vector2 pivot, float pixelsPerUnit = 100);

  ObjectRef<Texture> texture;
  Rect rect;                  // in texture pixels, origin bottom-left
  Vector2 pivot{0.5f, 0.5f};  // fraction of rect
  float pixelsPerUnit = 100;  // texture pixels per world unit
  Vector4 border;             // nine-slice insets in pixels: left, bottom, right, top

  // Size in world units.
  Vector2 worldSize() const;
  // `rect` as fractions of the texture; the unit rect without a texture.
  Rect uv() const;
};

}  // namespace skiff
