/*
 * Calling StaticType() is what registers a type; its result is unused.
 */
#include "shell/app/AppTypes.h"

#include "shell/app/LuaHelper.h"
#include "shell/app/Main.h"

namespace skiff::shell {
void RegisterAppTypes() {
  Main::StaticType();
  LuaHelper::StaticType();
}
}  // namespace skiff::shell
