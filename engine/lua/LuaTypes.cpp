/*
 * Registers both script components by asking each for its StaticType.
 */
#include "engine/lua/LuaTypes.h"

#include "engine/lua/LuaClient.h"
#include "engine/lua/LuaTicker.h"

namespace skiff {
void RegisterLuaTypes() {
  LuaClient::StaticType();
  LuaTicker::StaticType();
}
}  // namespace skiff
