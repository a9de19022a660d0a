#include "shell/assets/PoolManager.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(PoolManager, Manager::StaticType()) {}

}  // namespace skiff::shell
