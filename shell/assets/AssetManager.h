#pragma once
#include "shell/core/Manager.h"

namespace skiff::shell {

// The asset bundle manager; not built yet: it gets bundle loading with dependencies and reference counts.
class AssetManager : public Manager {
  SKIFF_OBJECT(AssetManager)
};

}  // namespace skiff::shell
