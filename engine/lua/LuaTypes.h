#pragma once
namespace skiff {
// Registers the binding's components (LuaClient, LuaTicker).
void RegisterLuaTypes();
}  // namespace skiff
