#pragma once
#include "shell/core/Manager.h"

namespace skiff::shell {

// The timer manager; not built yet: it gets the once-a-second timer entries.
class TimerManager : public Manager {
  SKIFF_OBJECT(TimerManager)
};

}  // namespace skiff::shell
