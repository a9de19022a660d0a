#pragma once
#include "shell/core/Manager.h"

namespace skiff::shell {

// The object pool manager; not built yet.
class PoolManager : public Manager {
  SKIFF_OBJECT(PoolManager)
};

}  // namespace skiff::shell
