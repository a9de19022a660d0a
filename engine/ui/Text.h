#pragma once
#include <string>

#include "engine/assets/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextGenerator.h"

namespace skiff {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

// A string laid out in its rect with a font's glyphs (see TextGenerator):
// exactly one quad per code point, line feeds and spaces included. Without
// a font it uses the engine's default font (FontLibrary). Glyphs are drawn
// at fontSize times the canvas scale, so they stay sharp when the canvas
// is scaled.
class Text : public Graphic {
  SKIFF_OBJECT(Text)
 public:
  std::string text;
  ObjectRef<Font> font;
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  float lineSpacing = 1;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Overflow;

  // The size the text takes on one line per line feed, in local units.
  float preferredWidth() const;
  float preferredHeight() const;
  // Where a caret stands before each code point of `text`, and after the
  // last, as laid out now (local units); empty without a font.
  std::vector<CaretStop> caretStops() const;

 protected:
  bool FillDraw(DrawItem& out) const override;
  void OnPopulateMesh(VertexHelper& vh, const DrawItem& draw, const Canvas& canvas) const override;

 private:
  Vector2 PreferredSize() const;
  TextSettings Settings(float scale) const;

  // The last layout and what it was made from: an unchanged label is not
  // laid out again each frame.
  struct LayoutKey {
    std::string text;
    int fontId = 0;
    int generation = -1, atlasWidth = 0, atlasHeight = 0;
    TextSettings settings;
    bool operator==(const LayoutKey& o) const;
  };
  mutable LayoutKey mLaidOut;
  mutable VertexHelper mLayout;
};

}  // namespace skiff
