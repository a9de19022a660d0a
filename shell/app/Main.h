#pragma once
#include "engine/core/Component.h"

namespace skiff::shell {

// The bootstrap component on the main object of the first scene.
class Main : public Behaviour {
  SKIFF_OBJECT(Main)
 public:
  void OnStart() override;
};

}  // namespace skiff::shell
