#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/RectTransform.h"

namespace skiff::shell {

// Sizes a panel to the sum of its listed children's sizes: the height
// always, the width when elideWidth is set; with elideFirst the height is
// at least firstHight. Children that are inactive or destroyed do not count.
class UIContentSize : public Behaviour {
  SKIFF_OBJECT(UIContentSize)
 public:
  ObjectRef<RectTransform> targetRect;
  std::vector<ObjectRef<RectTransform>> childRect;
  float heigthOffset = 0;  // added to the summed height
  float widthOffset = 0;   // added to the summed width
  bool elideWidth = false;
  float firstHight = 0;
  bool elideFirst = false;

  void OnStart() override;
  void AddRect(RectTransform* rect);
  // Applies the summed size to the target; without a target, nothing.
  void Caculate();
  // Back to the target it started with, and no offsets.
  void Resetting();

 private:
  float SummedHeight() const;
  float SummedWidth() const;

  ObjectRef<RectTransform> mStartRect;
};

}  // namespace skiff::shell
