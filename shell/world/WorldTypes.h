#pragma once
namespace skiff::shell {
// Registers the world scene's components.
void RegisterWorldTypes();
}  // namespace skiff::shell
