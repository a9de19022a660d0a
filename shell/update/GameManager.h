#pragma once
#include "shell/core/Manager.h"

namespace skiff::shell {

// The update pipeline's manager. The pipeline itself is not built yet; for
// now its creation keeps the main object across scene loads.
class GameManager : public Manager {
  SKIFF_OBJECT(GameManager)
 public:
  void OnCreate() override;
};

}  // namespace skiff::shell
