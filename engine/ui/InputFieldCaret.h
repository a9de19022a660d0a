#pragma once
#include <vector>

#include "engine/ui/Graphic.h"

namespace skiff {

// What a focused InputField draws under its text: the selection's
// highlight and the caret, as plain quads in the text's local units. The
// field makes it beside its text component, keeps its rect on the text's
// and fills in the quads each frame.
class InputFieldCaret final : public Graphic {
  SKIFF_OBJECT(InputFieldCaret)
 public:
  struct Quad {
    Rect rect;
    Color color;
  };
  void SetQuads(std::vector<Quad> quads) { mQuads = std::move(quads); }
  const std::vector<Quad>& quads() const { return mQuads; }

 protected:
  bool FillDraw(DrawItem&) const override { return !mQuads.empty(); }
  void OnPopulateMesh(VertexHelper& vh, const DrawItem& draw, const Canvas& canvas) const override;

 private:
  std::vector<Quad> mQuads;
};

}  // namespace skiff
