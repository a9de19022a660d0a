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
  s.alignment = static_cast<int>(alignment);
  s.horizontalOverflow = horizontalOverflow;
  s.verticalOverflow = verticalOverflow;
  s.rect = drawRect();
  s.color = Color32::From(color);
  return s;
}

bool Text::FillDraw(DrawItem& out) const {
  if (text.empty()) return false;
  FontFace* face = FaceOf(*this);
  if (!face) return false;
  out.text = text;
  out.fontSize = fontSize;
  out.texture = face->atlas();
  return true;
}

void Text::OnPopulateMesh(VertexHelper& vh, const DrawItem&, const Canvas& canvas) const {
  FontFace* face = FaceOf(*this);
  if (!face) return;
  const float scale = canvas.effectiveRenderMode() == RenderMode::WorldSpace ? 1.0f : canvas.scaleFactor();
  TextGenerator::Populate(TextGenerator::Decode(text), *face, Settings(scale), vh);
}

Vector2 Text::PreferredSize() const {
  FontFace* face = FaceOf(*this);
  if (!face || text.empty()) return {};
  const Canvas* c = canvas();
  TextSettings s = Settings(c && c->effectiveRenderMode() != RenderMode::WorldSpace ? c->scaleFactor() : 1.0f);
  s.horizontalOverflow = HorizontalWrapMode::Overflow;
  VertexHelper vh;
  Vector2 size;
  TextGenerator::Populate(TextGenerator::Decode(text), *face, s, vh, &size);
  return size;
}

float Text::preferredWidth() const { return PreferredSize().x; }
float Text::preferredHeight() const { return PreferredSize().y; }

}  // namespace skiff
