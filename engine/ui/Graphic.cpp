/*
 * Turns a UI component into quads ready to draw, and answers whether a screen point hits it.
 * BuildDraw leads: it has FillDraw fill in the item, builds the mesh through MakeMesh in local
 * space, tests it against the clip rect, and lets ToQuads move the vertices to draw space. CutHole
 * may then replace those quads. Subclasses change the shape by overriding OnPopulateMesh, and mesh
 * effects on the same object rework it afterwards. Nothing is kept between calls, so each build
 * reads the current transform and colour.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Guard.h"
#include "engine/ui/BaseMeshEffect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask2D.h"

namespace skiff {

SKIFF_DEFINE_TYPE(Graphic, Behaviour::StaticType()) {
  t.describe("Base of everything a canvas draws: a tinted quad filling its rect.");
  t.field("color", &Graphic::color, "The tint.");
  t.field("raycastTarget", &Graphic::raycastTarget, "Whether raycasts hit it.");
  t.field("material", &Graphic::material, "How it is drawn; nil: plainly. Built in: \"UI/MaskHollow\".");
  t.readOnly("rectTransform", &Graphic::rectTransform, "Its object's rect transform.");
  t.readOnly("canvas", &Graphic::canvas, "The canvas that draws it, or nil.");
}

RectTransform* Graphic::rectTransform() const { return gameObject()->rectTransform(); }

// The search starts at the graphic's own object and skips disabled canvases, so the nearest
// enabled one wins.
Canvas* Graphic::canvas() const {
  for (Transform* t = transform(); t; t = t->parent())
    for (Canvas* c : t->gameObject()->GetComponents<Canvas>())
      if (c->isActiveAndEnabled()) return c;
  return nullptr;
}

Rect Graphic::drawRect() const {
  const RectTransform* rt = rectTransform();
  return rt ? rt->rect() : Rect{};
}

// Only a camera canvas needs projecting. Otherwise world coordinates pass unchanged: as screen
// pixels without a camera, or as true world positions for a world canvas.
Vector3 Graphic::ToDrawSpace(Vector3 world, const Canvas& canvas) {
  if (canvas.effectiveRenderMode() != RenderMode::ScreenSpaceCamera) return world;
  const Camera* cam = canvas.eventCamera();
  return cam ? cam->WorldToScreenPoint(world) : world;
}

void Graphic::AddQuad(VertexHelper& vh, Rect r, Rect uv, Color32 c) {
  const float x0 = r.x, x1 = r.x + r.width, y0 = r.y, y1 = r.y + r.height;
  const float u0 = uv.x, u1 = uv.x + uv.width, v0 = uv.y, v1 = uv.y + uv.height;
  // Top-left, top-right, bottom-right, bottom-left. ToQuads expects this order when it recognises
  // a quad by its indices.
  const UIVertex quad[4] = {
      {{x0, y1, 0}, c, {u0, v1}}, {{x1, y1, 0}, c, {u1, v1}}, {{x1, y0, 0}, c, {u1, v0}}, {{x0, y0, 0}, c, {u0, v0}}};
  vh.AddUIVertexQuad(quad);
}

void Graphic::OnPopulateMesh(VertexHelper& vh, const DrawItem& draw, const Canvas&) const {
  AddQuad(vh, drawRect(), draw.uv, Color32::From(color));
}

// Gives the mesh in local space with effects applied, but without transform, group alpha or
// clipping. It is left empty when FillDraw has nothing to draw.
void Graphic::BuildMesh(VertexHelper& vh, const Canvas& canvas) const {
  DrawItem draw;
  vh.Clear();
  if (FillDraw(draw)) MakeMesh(vh, draw, canvas);
}

void Graphic::MakeMesh(VertexHelper& vh, const DrawItem& draw, const Canvas& canvas) const {
  // Comes first because effects edit the vertices already there; they run in component order, each
  // on the result of the one before.
  OnPopulateMesh(vh, draw, canvas);
  // An effect that throws leaves the mesh as far as it got; the frame goes on.
  for (BaseMeshEffect* e : gameObject()->GetComponents<BaseMeshEffect>())
    if (e->isActiveAndEnabled()) GuardHook(e, "ModifyMesh", [&] { e->ModifyMesh(vh); });
}

// False means nothing is to be drawn; out may be partly filled by then and should be dropped.
bool Graphic::BuildDraw(DrawItem& out, const Canvas& canvas) const {
  if (!rectTransform()) return false;
  out.name = gameObject()->name();
  out.objectId = GetInstanceID();
  out.type = GetTypeInfo() ? GetTypeInfo()->name : std::string();
  out.color = color;
  const float groupAlpha = CanvasGroup::EffectiveAlpha(transform());
  out.alpha = color.a * groupAlpha;
  if (!FillDraw(out)) return false;

  const Rect r = drawRect();
  const Matrix4x4 m = transform()->localToWorldMatrix();
  Vector3 corners[4] = {m.MultiplyPoint({r.x, r.y, 0}), m.MultiplyPoint({r.x, r.y + r.height, 0}),
                        m.MultiplyPoint({r.x + r.width, r.y + r.height, 0}), m.MultiplyPoint({r.x + r.width, r.y, 0})};
  out.space = canvas.effectiveRenderMode() == RenderMode::WorldSpace ? DrawSpace::World : DrawSpace::Screen;
  for (Vector3& c : corners) c = ToDrawSpace(c, canvas);
  // The upright box around the four corners, so for a rotated graphic it is larger than the
  // graphic itself.
  out.rect = BoundsXY(corners, 4);

  VertexHelper vh;
  MakeMesh(vh, out, canvas);
  if (vh.currentIndexCount() == 0) return false;

  const bool world = canvas.effectiveRenderMode() == RenderMode::WorldSpace;
  Rect clip;
  if (!world && RectMask2D::ClipRectFor(transform(), canvas, &clip)) {
    out.clipped = true;
    out.clipRect = clip;
    // Edges that merely touch count as apart: a rect from 0 to 100 against a clip starting at 100
    // shares no pixels and is skipped.
    const bool apart = out.rect.x >= clip.x + clip.width || out.rect.x + out.rect.width <= clip.x ||
                       out.rect.y >= clip.y + clip.height || out.rect.y + out.rect.height <= clip.y;
    if (apart || clip.width <= 0 || clip.height <= 0) return false;
  }
  ToQuads(vh, m, groupAlpha, canvas, out);
  const Material* mat = material.get();
  // Runs after ToQuads because it takes the colour from the first finished quad, and only on
  // screen canvases because the hole is measured in screen pixels.
  if (mat && mat->shader == kHollowShader && !world) CutHole(*mat, canvas, out);
  return !out.quads.empty();
}

// Replaces the quads with up to four upright ones around a rectangular hole. The material gives
// the hole's centre and half sizes as fractions of the root canvas.
void Graphic::CutHole(const Material& mat, const Canvas& canvas, DrawItem& out) {
  const Canvas* root = canvas.rootCanvas() ? canvas.rootCanvas() : &canvas;
  const RectTransform* rt = root->rectTransform();
  if (!rt || out.quads.empty()) return;
  // Canvas units times the scale give pixels: 960x540 at scale 2 is 1920x1080. A _centerX of 0.5
  // and a _sizeX of 0.1 then put the hole from 768 to 1152.
  const float W = rt->rect().width * root->scaleFactor(), H = rt->rect().height * root->scaleFactor();
  // Has to be read before the quads are cleared below.
  const Color c = out.quads.front().color;
  const Rect r = out.rect, uv = out.uv;
  // The hole in screen pixels, cut to the drawn rect.
  const float cx = mat.GetFloat("_centerX") * W, cy = mat.GetFloat("_centerY") * H;
  const float hx = std::abs(mat.GetFloat("_sizeX")) * W, hy = std::abs(mat.GetFloat("_sizeY")) * H;
  // A hole wholly outside the rect has both edges clamped to the same side, which leaves it no
  // width and leads to the plain quad below.
  const float l = std::clamp(cx - hx, r.x, r.x + r.width), rr = std::clamp(cx + hx, r.x, r.x + r.width);
  const float b = std::clamp(cy - hy, r.y, r.y + r.height), t = std::clamp(cy + hy, r.y, r.y + r.height);
  out.quads.clear();
  auto add = [&](float x0, float y0, float x1, float y1) {
    // Drops a strip with no area, as when the hole reaches the rect's edge.
    if (x1 <= x0 || y1 <= y0) return;
    // Each strip gets the share of the picture it covers, so the image stays in place around the
    // hole. A rect without width would divide by zero, hence the test.
    auto u = [&](float x) { return uv.x + (r.width > 0 ? (x - r.x) / r.width : 0) * uv.width; };
    auto v = [&](float y) { return uv.y + (r.height > 0 ? (y - r.y) / r.height : 0) * uv.height; };
    const Vector2 corners[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    out.AddQuad(corners, Rect{u(x0), v(y0), u(x1) - u(x0), v(y1) - v(y0)}, c);
  };
  if (rr <= l || t <= b) {  // no hole inside the rect
    add(r.x, r.y, r.x + r.width, r.y + r.height);
    return;
  }
  // The upper and lower strips take the full width and the side ones just the hole's height. They
  // do not overlap, so a translucent tint is not blended twice.
  add(r.x, t, r.x + r.width, r.y + r.height);  // above the hole
  add(r.x, r.y, r.x + r.width, b);             // below
  add(r.x, b, l, t);                           // left of it
  add(rr, b, r.x + r.width, t);                // right of it
}

void Graphic::ToQuads(const VertexHelper& vh, const Matrix4x4& m, float groupAlpha, const Canvas& canvas,
                      DrawItem& out) {
  const std::vector<UIVertex>& v = vh.vertices();
  const std::vector<int>& idx = vh.indices();
  auto corner = [&](int i) {
    const UIVertex& u = v[static_cast<size_t>(i)];
    Color c = u.color.ToColor();
    // The vertex colour already holds the graphic's own alpha, so just the groups' share is
    // multiplied in.
    c.a *= groupAlpha;
    return DrawVertex{ToDrawSpace(m.MultiplyPoint(u.position), canvas).xy(), c, u.uv0};
  };
  // Exact when all indices form quads: 12 indices make 8 corners. Lone triangles need more and let
  // the vector grow.
  out.quads.reserve(out.quads.size() + idx.size() / 6 * 4);
  for (size_t t = 0; t + 2 < idx.size();) {
    const int q = idx[t];
    // Two triangles of one quad (top-left, top-right, bottom-right, bottom-left)
    // go as that quad, corners from the bottom-left on.
    if (t + 5 < idx.size() && idx[t + 1] == q + 1 && idx[t + 2] == q + 2 && idx[t + 3] == q + 2 &&
        idx[t + 4] == q + 3 && idx[t + 5] == q) {
      // Starts at q+3, the bottom-left corner, and goes on through top-left and top-right to
      // bottom-right.
      for (int i : {q + 3, q, q + 1, q + 2}) out.quads.push_back(corner(i));
      t += 6;
      continue;
    }
    // Any other triangle: a quad with its last corner twice.
    for (int i : {idx[t], idx[t + 1], idx[t + 2], idx[t + 2]}) out.quads.push_back(corner(i));
    t += 3;
  }
}

bool Graphic::Raycast(Vector2 screenPoint, const Camera* eventCamera, Vector3* worldHit) const {
  const RectTransform* rt = rectTransform();
  if (!rt) return false;
  const Vector3 pos = transform()->position();
  // Without a camera, screen pixels are world x and y: point (100, 50) becomes a ray from just in
  // front of the graphic straight along z.
  const Ray ray = eventCamera ? eventCamera->ScreenPointToRay(screenPoint)
                              : Ray{{screenPoint.x, screenPoint.y, pos.z - 1}, {0, 0, 1}};
  const Plane plane{transform()->rotation() * Vector3{0, 0, -1}, pos};
  float distance = 0;
  if (!plane.Raycast(ray, distance)) return false;
  const Vector3 hit = ray.GetPoint(distance);
  // Tested in local space, so rotation and scale need no care here. It uses the transform's full
  // rect, not the shape of the mesh.
  if (!rt->rect().Contains(transform()->InverseTransformPoint(hit).xy())) return false;
  if (worldHit) *worldHit = hit;
  return true;
}

void Graphic::OnCreate() {
  // The drawing and raycast code above needs a rect transform, so an object without one gets it
  // here.
  if (!gameObject()->rectTransform()) gameObject()->AddComponent<RectTransform>();
}

}  // namespace skiff
