#pragma once
#include "shell/core/Manager.h"

namespace skiff::shell {

// The extraction worker manager; not built yet: it gets the worker thread and its queue.
class ThreadManager : public Manager {
  SKIFF_OBJECT(ThreadManager)
};

}  // namespace skiff::shell
