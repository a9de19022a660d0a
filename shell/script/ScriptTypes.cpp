/*
 * Registers LuaManager with the type system by requesting its StaticType().
 */
#include "shell/script/ScriptTypes.h"

#include "shell/script/LuaManager.h"

namespace skiff::shell {
void RegisterScriptTypes() { LuaManager::StaticType(); }
}  // namespace skiff::shell
