#pragma once
#include "engine/core/Component.h"

namespace skiff {

// What a child tells the layout group above it: its minimum, preferred and
// flexible sizes (below 0: not set, the group uses the child's own size),
// or to be left out of the layout altogether.
class LayoutElement : public Behaviour {
  SKIFF_OBJECT(LayoutElement)
 public:
  bool ignoreLayout = false;
  float minWidth = -1;
  float minHeight = -1;
  float preferredWidth = -1;
  float preferredHeight = -1;
  float flexibleWidth = -1;
  float flexibleHeight = -1;
};

}  // namespace skiff
