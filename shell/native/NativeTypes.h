#pragma once
namespace skiff::shell {
// Registers the SDK adapter and the timer and network managers.
void RegisterNativeTypes();
}  // namespace skiff::shell
