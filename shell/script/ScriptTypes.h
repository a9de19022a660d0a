#pragma once
namespace skiff::shell {
// Registers the script host.
void RegisterScriptTypes();
}  // namespace skiff::shell
