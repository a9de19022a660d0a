/*
 * Builds the mesh of a sprite in one of several shapes. The draw's texture and uv are chosen
 * first, then the populate step sends bordered and radial images to their own builders and leaves
 * the rest to the base class's single quad. Linear fills have no builder: the drawn rect and the
 * uv are cropped by the same fraction in two separate methods, and these must stay in step or the
 * picture would stretch instead of being cut.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace skiff {

SKIFF_DEFINE_TYPE(Image, Graphic::StaticType()) {
  t.describe("A sprite in a rect; without a sprite a plain tinted quad.");
  t.field("sprite", &Image::sprite, "The sprite shown.");
  t.field("type", &Image::type, "An ImageType value.");
  t.field("fillMethod", &Image::fillMethod, "A FillMethod value, for the Filled type.");
  t.field("fillOrigin", &Image::fillOrigin, "Where a linear fill starts: 0 left / bottom, 1 right / top.");
  t.field("fillClockwise", &Image::fillClockwise, "The direction of radial fills.");
  t.field("preserveAspect", &Image::preserveAspect, "Keeps the sprite's aspect ratio in the rect.");
  t.field("fillCenter", &Image::fillCenter, "Sliced images: whether the middle part is drawn.");
  t.property("fillAmount", &Image::fillAmount, &Image::setFillAmount, "How much of a filled image shows, 0 to 1.");
  t.method("SetNativeSize", &Image::SetNativeSize, "Sizes the rect to the sprite's size in pixels.");
}

// NaN is handled first because clamp would let it through: its comparisons with both bounds are
// false.
void Image::setFillAmount(float f) { mFillAmount = std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f); }

void Image::SetNativeSize() {
  const Sprite* s = sprite.get();
  RectTransform* rt = rectTransform();
  if (s && rt) rt->setSizeDelta(s->rect.size());
}

bool Image::LinearFill() const {
  return type == ImageType::Filled && (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical);
}

Rect Image::drawRect() const {
  Rect r = Graphic::drawRect();
  const Sprite* s = sprite.get();
  const bool aspect = preserveAspect && (type == ImageType::Simple || type == ImageType::Filled);
  // Zero sizes are kept out, as both aspect ratios divide by a height.
  if (s && aspect && s->rect.width > 0 && s->rect.height > 0 && r.width > 0 && r.height > 0) {
    // Shrink one side, keeping the pivot where it was.
    const Vector2 pivot = rectTransform()->pivot();
    const float spriteAspect = s->rect.width / s->rect.height;
    if (spriteAspect > r.width / r.height) {
      const float h = r.width / spriteAspect;
      r.y += (r.height - h) * pivot.y;
      r.height = h;
    } else {
      // A square sprite in a rect of 200 by 100 becomes 100 wide; with a pivot of 0.5 its left
      // edge moves in by 50.
      const float w = r.height * spriteAspect;
      r.x += (r.width - w) * pivot.x;
      r.width = w;
    }
  }
  // Cropping comes after the aspect fit, so the fraction is taken of the visible picture. The
  // origin shift must come before the scaling because it needs the full width: 200 wide at 0.25
  // from the right moves x by 150 and leaves 50.
  if (LinearFill()) {
    if (fillMethod == FillMethod::Horizontal) {
      if (fillOrigin == 1) r.x += r.width * (1 - mFillAmount);
      r.width *= mFillAmount;
    } else {
      if (fillOrigin == 1) r.y += r.height * (1 - mFillAmount);
      r.height *= mFillAmount;
    }
  }
  return r;
}

bool Image::FillDraw(DrawItem& out) const {
  if (type == ImageType::Filled && mFillAmount <= 0) return false;
  if (const Sprite* s = sprite.get()) {
    out.texture = s->texture;
    out.uv = s->uv();
  }
  // The same crop as in drawRect, again shifting before scaling.
  if (LinearFill()) {
    Rect& uv = out.uv;
    if (fillMethod == FillMethod::Horizontal) {
      if (fillOrigin == 1) uv.x += uv.width * (1 - mFillAmount);
      uv.width *= mFillAmount;
    } else {
      if (fillOrigin == 1) uv.y += uv.height * (1 - mFillAmount);
      uv.height *= mFillAmount;
    }
  }
  return true;
}

void Image::OnPopulateMesh(VertexHelper& vh, const DrawItem& draw, const Canvas& canvas) const {
  const Color32 c = Color32::From(color);
  const Sprite* s = sprite.get();
  // Sliced and tiled images without a sprite have no border to keep and fall through to the plain
  // quad, as does a radial fill that is complete.
  if ((type == ImageType::Sliced || type == ImageType::Tiled) && s) return SlicedMesh(vh, *s, c);
  if (type == ImageType::Filled && !LinearFill() && mFillAmount < 1) return RadialMesh(vh, draw.uv, c);
  Graphic::OnPopulateMesh(vh, draw, canvas);
}

// Cuts rect and uv at the borders into a grid of three by three cells, with one quad for each cell
// that has an area.
void Image::SlicedMesh(VertexHelper& vh, const Sprite& s, Color32 c) const {
  const Rect r = Graphic::drawRect();
  const Rect uv = s.uv();
  const Vector4 b = s.border;  // left, bottom, right, top, in sprite pixels
  // Canvas units per sprite pixel: a sprite of 100 pixels per unit maps one to one.
  const float unit = s.pixelsPerUnit > 0 ? 100.0f / s.pixelsPerUnit : 1.0f;
  float l = b.x * unit, bo = b.y * unit, ri = b.z * unit, t = b.w * unit;
  // Opposite borders that do not fit shrink by one factor: 40 and 40 in a width of 60 become 30
  // and 30. The middle then has no width and is skipped below.
  if (l + ri > r.width && l + ri > 0) {
    const float f = r.width / (l + ri);
    l *= f;
    ri *= f;
  }
  if (bo + t > r.height && bo + t > 0) {
    const float f = r.height / (bo + t);
    bo *= f;
    t *= f;
  }
  const float sw = s.rect.width > 0 ? s.rect.width : 1, sh = s.rect.height > 0 ? s.rect.height : 1;
  const float xs[4] = {r.x, r.x + l, r.x + r.width - ri, r.x + r.width};
  const float ys[4] = {r.y, r.y + bo, r.y + r.height - t, r.y + r.height};
  // The uv cuts use the border in sprite pixels, not the scaled or shrunk one, so a squeezed
  // corner still shows its whole part of the sprite.
  const float us[4] = {uv.x, uv.x + uv.width * b.x / sw, uv.x + uv.width * (1 - b.z / sw), uv.x + uv.width};
  const float vs[4] = {uv.y, uv.y + uv.height * b.y / sh, uv.y + uv.height * (1 - b.w / sh), uv.y + uv.height};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) {
      if (x == 1 && y == 1 && !fillCenter) continue;
      const Rect cell{xs[x], ys[y], xs[x + 1] - xs[x], ys[y + 1] - ys[y]};
      if (cell.width <= 0 || cell.height <= 0) continue;
      AddQuad(vh, cell, {us[x], vs[y], us[x + 1] - us[x], vs[y + 1] - vs[y]}, c);
    }
}

// Builds a triangle fan: the centre first, then the points on the rect's outline in the order the
// sweep passes them. Corners inside the sweep must be among them, or the straight line between two
// outline points would cut them off.
void Image::RadialMesh(VertexHelper& vh, Rect uv, Color32 c) const {
  constexpr float PI = std::numbers::pi_v<float>;
  const Rect r = drawRect();
  if (r.width <= 0 || r.height <= 0) return;
  const int origin = std::clamp(fillOrigin, 0, 3);
  // Counter-clockwise start of the sweep for each origin of the quarter and
  // half fills; a clockwise sweep starts at the other edge.
  static constexpr float CCW_START[4] = {0, -PI / 2, PI, PI / 2};
  Vector2 centre = r.center();
  float total = 2 * PI, start = 0;
  if (fillMethod == FillMethod::Radial360) {
    static constexpr float START[4] = {-PI / 2, 0, PI / 2, PI};  // bottom, right, top, left
    start = START[origin];
  } else if (fillMethod == FillMethod::Radial90) {
    const Vector2 corners[4] = {r.min(), {r.x, r.y + r.height}, r.max(), {r.x + r.width, r.y}};
    centre = corners[origin];
    total = PI / 2;
    // A quarter from the bottom-left runs from 0 up to PI / 2; clockwise it starts at PI / 2 and
    // comes back down.
    start = CCW_START[origin] + (fillClockwise ? total : 0);
  } else {
    const Vector2 middles[4] = {
        {centre.x, r.y}, {r.x, centre.y}, {centre.x, r.y + r.height}, {r.x + r.width, centre.y}};
    centre = middles[origin];
    total = PI;
    start = CCW_START[origin] + (fillClockwise ? total : 0);
  }
  const float dir = fillClockwise ? -1.0f : 1.0f;
  const float sweep = total * mFillAmount;
  // Where the ray from the centre at `a` leaves the rect.
  auto edge = [&](float a) {
    const float dx = std::cos(a), dy = std::sin(a);
    // The nearest wall ahead of the ray wins. Near-zero components are ignored: the float cosine
    // of PI / 2 is not exactly zero, and with the centre on a wall it would give a hit at distance
    // 0 and collapse the wedge.
    float t = 1e30f;
    if (dx > 1e-6f) t = std::min(t, (r.x + r.width - centre.x) / dx);
    if (dx < -1e-6f) t = std::min(t, (r.x - centre.x) / dx);
    if (dy > 1e-6f) t = std::min(t, (r.y + r.height - centre.y) / dy);
    if (dy < -1e-6f) t = std::min(t, (r.y - centre.y) / dy);
    return Vector2{centre.x + dx * t, centre.y + dy * t};
  };
  std::vector<std::pair<float, Vector2>> rim{{0.0f, edge(start)}, {sweep, edge(start + dir * sweep)}};
  const Vector2 corners[4] = {r.min(), {r.x, r.y + r.height}, r.max(), {r.x + r.width, r.y}};
  for (const Vector2& k : corners) {
    const Vector2 d = k - centre;
    // In quarter fills the centre is itself a corner and has no direction.
    if (d.magnitude() < 1e-4f) continue;
    // Measures the corner's angle from the start, in the direction of the sweep, wrapped into one
    // turn. For a square filled clockwise from the bottom, the bottom-left corner is at PI / 4 and
    // the top-left at 3 PI / 4, so an amount of 0.25, a sweep of PI / 2, takes in just the first.
    // Corners that coincide with either end are left out, since that point is already in the rim.
    float swept = dir * (std::atan2(d.y, d.x) - start);
    swept = std::fmod(swept, 2 * PI);
    if (swept < 0) swept += 2 * PI;
    if (swept > 1e-5f && swept < sweep - 1e-5f) rim.emplace_back(swept, k);
  }
  // Corners were added in rect order; the fan needs them in sweep order.
  std::sort(rim.begin(), rim.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  auto vertex = [&](Vector2 p) {
    return UIVertex{
        {p.x, p.y, 0}, c, {uv.x + (p.x - r.x) / r.width * uv.width, uv.y + (p.y - r.y) / r.height * uv.height}};
  };
  const int first = vh.currentVertCount();
  vh.AddVert(vertex(centre));
  for (const auto& [swept, p] : rim) vh.AddVert(vertex(p));
  // A rim of n points gives n - 1 triangles: two ends and one corner make two.
  for (int i = 1; i + 1 < static_cast<int>(rim.size()) + 1; ++i) vh.AddTriangle(first, first + i, first + i + 1);
}

}  // namespace skiff
