#include "shell/native/TimerManager.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(TimerManager, Manager::StaticType()) { t.describe("The timer manager."); }

}  // namespace skiff::shell
