#pragma once
#include "engine/ui/ScrollView.h"

namespace skiff::shell {

// A scroll view whose normalised position the scripts set on one axis.
class UIScrollRect : public ScrollView {
  SKIFF_OBJECT(UIScrollRect)
 public:
  // Sets `value` (0 ... 1) on `axis` (0 horizontal, 1 vertical) at once and
  // recomputes the bounds; another axis is an error and changes nothing.
  void SetPosition(float value, int axis);
};

}  // namespace skiff::shell
