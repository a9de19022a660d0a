#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/FontFace.h"
#include "engine/ui/UIVertex.h"
#include "engine/ui/VertexHelper.h"

namespace skiff {

enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

struct TextSettings {
  int fontSize = 14;      // canvas units
  float scale = 1;        // screen pixels per canvas unit: glyphs are drawn at fontSize * scale
  float lineSpacing = 1;  // times the font's line height
  int alignment = 0;      // a TextAnchor value
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Overflow;
  Rect rect;  // the box laid out in, local units
  Color32 color;
};

// Where a caret stands before a code point: the pen on its line (x, local
// units) and the line's extent from descender to ascender.
struct CaretStop {
  float x = 0;
  float bottom = 0, top = 0;
};

// Lays text out with a face's glyph metrics: one quad for every code point,
// line feeds and spaces included, zero-size (at the pen) where nothing is
// drawn. Lines break at line feeds and, when wrapping, at the last space
// that fits (or before any character that does not fit when the line has
// no space, as CJK text has none). Invalid UTF-8 bytes read as U+FFFD each.
class TextGenerator {
 public:
  static std::u32string Decode(std::string_view utf8);
  // Appends the quads to `vh`; the width and height the text takes, in
  // local units, go to `size` when given; the caret stops, one before each
  // code point and one after the last (a line feed's stop ends its line),
  // to `stops`.
  static void Populate(const std::u32string& text, FontFace& face, const TextSettings& s, VertexHelper& vh,
                       Vector2* size = nullptr, std::vector<CaretStop>* stops = nullptr);
};

}  // namespace skiff
