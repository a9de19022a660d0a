#pragma once
namespace skiff::shell {
// Registers the on-screen debug log.
void RegisterUiTypes();
}  // namespace skiff::shell
