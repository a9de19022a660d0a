#pragma once
namespace skiff::shell {
// Registers every engine and shell type and the built-in templates and
// scenes. Call once before the engine starts.
void RegisterShell();
void RegisterShellTypes();
}  // namespace skiff::shell
