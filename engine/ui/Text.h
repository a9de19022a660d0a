#pragma once
#include <string>

#include "engine/ui/Graphic.h"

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

// A string laid out in a rect. Glyphs are the backend's business; the draw
// carries the string and size.
class Text : public Graphic {
  SKIFF_OBJECT(Text)
 public:
  std::string text;
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;

 protected:
  bool FillDraw(DrawItem& out) const override;
};

}  // namespace skiff
