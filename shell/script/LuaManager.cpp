#include "shell/script/LuaManager.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(LuaManager, Behaviour::StaticType()) {}

}  // namespace skiff::shell
