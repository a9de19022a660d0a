#pragma once
#include "engine/ui/BaseMeshEffect.h"

namespace skiff::shell {

// Adds Spacing between neighbouring characters of each line of its label,
// keeping the label's horizontal alignment: left-aligned lines grow to the
// right, centred ones both ways, right-aligned ones to the left.
class UISpacingText : public BaseMeshEffect {
  SKIFF_OBJECT(UISpacingText)
 public:
  enum class HorizontalAligmentType : int32_t { Left = 0, Center = 1, Right = 2 };

  // One line of the label as a range of the triangle stream (six vertices a
  // character), its end inclusive.
  class Line {
   public:
    Line(int startVertexIndex, int characterCount)
        : mStart(startVertexIndex), mEnd(startVertexIndex + characterCount * 6 - 1), mCount(characterCount * 6) {}
    int StartVertexIndex() const { return mStart; }
    int EndVertexIndex() const { return mEnd; }
    int VertexCount() const { return mCount; }

   private:
    int mStart, mEnd, mCount;
  };

  float Spacing = 1;

  void ModifyMesh(MeshBuilder& mesh) override;
};

}  // namespace skiff::shell
