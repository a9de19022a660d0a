#pragma once
// The script surface as a Lua definitions file for editors (LuaLS
// annotations): every registered class, static class and enum with its
// members, types and descriptions, and the value types and globals the
// binding adds.
#include <string>

namespace skiff {
std::string LuaDefinitions();
}  // namespace skiff
