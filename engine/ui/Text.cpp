/*
 * Lays out a string with its font and hands the resulting quads to the canvas mesh. OnPopulateMesh
 * keeps the last layout with a key of what it was made from, and runs TextGenerator again only
 * when that key differs. The preferred sizes and caretStops lay the text out afresh into a scratch
 * helper on each call and leave the kept layout alone. They share FaceOf for the font face and
 * Settings for the layout options.
 */
#include "engine/ui/Text.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/FontLibrary.h"

namespace skiff {

SKIFF_DEFINE_TYPE(Text, Graphic::StaticType()) {
  t.describe("A string laid out in a rect.");
  t.field("text", &Text::text, "The string shown.");
  t.field("font", &Text::font, "The font; nil: the engine's default font.");
  t.field("fontSize", &Text::fontSize, "The font size, in canvas units.");
  t.field("alignment", &Text::alignment, "A TextAnchor value.");
  t.field("lineSpacing", &Text::lineSpacing, "Line height in multiples of the font's.");
  t.field("horizontalOverflow", &Text::horizontalOverflow, "A HorizontalWrapMode value.");
  t.field("verticalOverflow", &Text::verticalOverflow, "A VerticalWrapMode value.");
  t.readOnly("preferredWidth", &Text::preferredWidth, "The width of the longest line, in canvas units.");
  t.readOnly("preferredHeight", &Text::preferredHeight, "The height of all lines, in canvas units.");
}

namespace {
// Null when there is no engine; callers then produce nothing.
FontFace* FaceOf(const Text& t) {
  Engine* e = Engine::Instance();
  return e ? e->System<FontLibrary>().FaceFor(t.font.get()) : nullptr;
}
}  // namespace

TextSettings Text::Settings(float scale) const {
  TextSettings s;
  s.fontSize = fontSize;
  s.scale = scale;
  s.lineSpacing = lineSpacing;
  // TextGenerator splits this number into a row and a column, so the order of TextAnchor's entries
  // matters.
  s.alignment = static_cast<int>(alignment);
  s.horizontalOverflow = horizontalOverflow;
  s.verticalOverflow = verticalOverflow;
  s.rect = drawRect();
  s.color = Color32::From(color);
  return s;
}

bool Text::FillDraw(DrawItem& out) const {
  // For an empty string or a missing face, `out` is left as it came.
  if (text.empty()) return false;
  FontFace* face = FaceOf(*this);
  if (!face) return false;
  out.text = text;
  out.fontSize = fontSize;
  out.texture = face->atlas();
  return true;
}

// A setting that affects the layout has to be compared here, or changing it would go on showing
// the old quads. Colour counts too, since it is written into the vertices.
bool Text::LayoutKey::operator==(const LayoutKey& o) const {
  const TextSettings &a = settings, &b = o.settings;
  return text == o.text && fontId == o.fontId && generation == o.generation && atlasWidth == o.atlasWidth &&
         atlasHeight == o.atlasHeight && a.fontSize == b.fontSize && a.scale == b.scale &&
         a.lineSpacing == b.lineSpacing && a.alignment == b.alignment && a.horizontalOverflow == b.horizontalOverflow &&
         a.verticalOverflow == b.verticalOverflow && a.rect == b.rect && a.color == b.color;
}

void Text::OnPopulateMesh(VertexHelper& vh, const DrawItem&, const Canvas& canvas) const {
  FontFace* face = FaceOf(*this);
  if (!face) return;
  // Glyphs are made at screen pixel size by the canvas scale; a world space canvas uses 1 instead.
  const float scale = canvas.effectiveRenderMode() == RenderMode::WorldSpace ? 1.0f : canvas.scaleFactor();
  // Instance ids are never reused, unlike the face's address.
  const Font* used = font.get() ? font.get() : Engine::Instance()->System<FontLibrary>().defaultFont();
  LayoutKey key{
      text,           used ? used->GetInstanceID() : 0, face->generation(), face->atlasWidth(), face->atlasHeight(),
      Settings(scale)};
  if (!(key == mLaidOut)) {
    mLayout.Clear();
    TextGenerator::Populate(TextGenerator::Decode(text), *face, key.settings, mLayout);
    // Laying out may have grown or restarted the atlas: key what holds now.
    key.generation = face->generation();
    key.atlasWidth = face->atlasWidth();
    key.atlasHeight = face->atlasHeight();
    mLaidOut = std::move(key);
  }
  for (const UIVertex& v : mLayout.vertices()) vh.AddVert(v);
  // The kept indices count from 0 and must be moved to where these vertices begin in vh: a count
  // of 20 after adding 12 gives 8.
  const int first = vh.currentVertCount() - mLayout.currentVertCount();
  const std::vector<int>& idx = mLayout.indices();
  for (size_t i = 0; i + 2 < idx.size(); i += 3) vh.AddTriangle(first + idx[i], first + idx[i + 1], first + idx[i + 2]);
}

Vector2 Text::PreferredSize() const {
  FontFace* face = FaceOf(*this);
  // An empty string measures 0 by 0 here, although Populate would count the height of one line for
  // it.
  if (!face || text.empty()) return {};
  const Canvas* c = canvas();
  TextSettings s = Settings(c && c->effectiveRenderMode() != RenderMode::WorldSpace ? c->scaleFactor() : 1.0f);
  // With wrapping off only line feeds break lines, so the width does not depend on the rect.
  s.horizontalOverflow = HorizontalWrapMode::Overflow;
  VertexHelper vh;
  Vector2 size;
  TextGenerator::Populate(TextGenerator::Decode(text), *face, s, vh, &size);
  return size;
}

std::vector<CaretStop> Text::caretStops() const {
  std::vector<CaretStop> stops;
  FontFace* face = FaceOf(*this);
  if (!face) return stops;
  const Canvas* c = canvas();
  const TextSettings s = Settings(c && c->effectiveRenderMode() != RenderMode::WorldSpace ? c->scaleFactor() : 1.0f);
  VertexHelper vh;
  // Keeps the label's own wrapping, so the stops match the lines as drawn.
  TextGenerator::Populate(TextGenerator::Decode(text), *face, s, vh, nullptr, &stops);
  return stops;
}

// Each of these two does a full layout, so reading both does the work twice.
float Text::preferredWidth() const { return PreferredSize().x; }
float Text::preferredHeight() const { return PreferredSize().y; }

}  // namespace skiff
