#include "shell/native/TimerManager.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(TimerManager, Manager::StaticType()) {}

}  // namespace skiff::shell
