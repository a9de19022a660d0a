/*
 * Cuts a picture out of a texture and turns its pixel rect into a world size and texture
 * fractions. Create is the checked way in for scripts: it tests its arguments first, then hands
 * the sprite to the engine's asset list and returns a plain pointer. The constructor refuses
 * nothing, so worldSize and uv cope with a bad scale or an absent texture themselves. Both work
 * from the current fields on each call and cache nothing.
 */
#include "engine/assets/Sprite.h"

#include <cmath>
#include <memory>

#include "engine/assets/LoadedBundles.h"
#include "engine/core/Console.h"

namespace skiff {

SKIFF_DEFINE_TYPE(Sprite, Object::StaticType()) {
  t.describe("A region of a texture drawn as one picture.");
  t.field("texture", &Sprite::texture, "The texture it is cut from.");
  t.field("rect", &Sprite::rect, "The region in texture pixels, origin bottom-left.");
  t.field("pivot", &Sprite::pivot, "The pivot, as a fraction of the rect.");
  t.field("pixelsPerUnit", &Sprite::pixelsPerUnit, "Texture pixels per world unit.");
  t.field("border", &Sprite::border, "Nine-slice insets in pixels: left, bottom, right, top.");
  t.readOnly("worldSize", &Sprite::worldSize, "Size in world units.");
  t.readOnly("uv", &Sprite::uv, "The rect as fractions of the texture.");
  // A function pointer carries no default arguments, so this lambda gives scripts the
  // three-argument form, at 100 pixels per unit.
  t.staticMethod(
       "Create", +[](Texture* tex, Rect r, Vector2 p) { return Sprite::Create(tex, r, p); },
       "A sprite over a rect of a texture (pixels from the bottom-left), the pivot a fraction of the rect; nil "
       "when the rect is not inside the texture.")
      .params("texture", "rect", "pivot");
  t.staticMethod("Create", &Sprite::Create, "The same with texture pixels per world unit (above 0).")
      .params("texture", "rect", "pivot", "pixelsPerUnit");
}

Sprite* Sprite::Create(Texture* tex, Rect r, Vector2 p, float ppu) {
  auto finite = [](float v) { return std::isfinite(v); };
  const char* why = nullptr;
  LoadedBundles* lists = LoadedBundles::OfEngine();
  // The order matters: the texture is known to exist before its size is read, and NaN is ruled out
  // first because comparisons with it are false and would let it pass.
  if (!lists)
    why = "no engine runs";
  else if (!tex)
    why = "no texture";
  else if (!finite(r.x) || !finite(r.y) || !finite(r.width) || !finite(r.height) || r.width <= 0 || r.height <= 0 ||
           r.x < 0 || r.y < 0 || r.x + r.width > tex->width() || r.y + r.height > tex->height())
    why = "the rect is not inside the texture";
  else if (!finite(p.x) || !finite(p.y))
    why = "the pivot is not finite";
  else if (!(ppu > 0) || !finite(ppu))
    why = "pixelsPerUnit must be above 0";
  if (why) {
    Console::Error(std::string("Sprite.Create: ") + why);
    return nullptr;
  }
  auto s = std::make_unique<Sprite>(tex, r, p, ppu);
  Sprite* out = s.get();
  // The list takes ownership; moving the unique_ptr leaves the object where it is, so `out` stays
  // valid.
  lists->kept.push_back(std::move(s));
  return out;
}

Sprite::Sprite(Texture* tex, Rect r, Vector2 p, float ppu) : texture(tex), rect(r), pivot(p), pixelsPerUnit(ppu) {
  if (tex && r.width <= 0 && r.height <= 0)
    rect = {0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())};
}

Vector2 Sprite::worldSize() const {
  // A 200x50 rect at 100 pixels per unit measures 2x0.5; a scale of 0 or less falls back to 100
  // instead of dividing by it.
  const float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
  return rect.size() / ppu;
}

Rect Sprite::uv() const {
  const Texture* tex = texture.get();
  if (!tex || tex->width() <= 0 || tex->height() <= 0) return {0, 0, 1, 1};
  const float w = static_cast<float>(tex->width()), h = static_cast<float>(tex->height());
  // On a 128x64 texture the rect {32, 0, 32, 64} gives {0.25, 0, 0.25, 1}.
  return {rect.x / w, rect.y / h, rect.width / w, rect.height / h};
}

}  // namespace skiff
