#pragma once
#include "engine/core/Component.h"

namespace skiff::shell {

// Undoes the UI scale for objects outside the UI root.
class UINativeAdjustor : public Behaviour {
  SKIFF_OBJECT(UINativeAdjustor)
 public:
  float scale = 1;
  void OnStart() override;
};

}  // namespace skiff::shell
