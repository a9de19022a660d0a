/*
 * Adds each stored quad to the mesh in list order with its own colour, all sharing the draw item's
 * uv.
 */
#include "engine/ui/InputFieldCaret.h"

namespace skiff {

SKIFF_DEFINE_TYPE(InputFieldCaret, Graphic::StaticType()) {
  t.describe("The caret and selection highlight a focused input field draws under its text.");
}

void InputFieldCaret::OnPopulateMesh(VertexHelper& vh, const DrawItem& draw, const Canvas&) const {
  for (const Quad& q : mQuads) AddQuad(vh, q.rect, draw.uv, Color32::From(q.color));
}

}  // namespace skiff
