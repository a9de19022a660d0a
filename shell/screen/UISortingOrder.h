#pragma once
#include "engine/core/Component.h"

namespace skiff::shell {

// Draws its object just above the nearest canvas among its ancestors.
class UISortingOrder : public Behaviour {
  SKIFF_OBJECT(UISortingOrder)
 public:
  int orderInParent = 1;
  void OnStart() override { Reset(); }
  void Reset();
};

}  // namespace skiff::shell
