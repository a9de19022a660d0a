#pragma once
namespace skiff::shell {
// Registers the update pipeline's managers.
void RegisterUpdateTypes();
}  // namespace skiff::shell
