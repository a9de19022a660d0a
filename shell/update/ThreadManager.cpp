#include "shell/update/ThreadManager.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(ThreadManager, Manager::StaticType()) {}

}  // namespace skiff::shell
