#pragma once
namespace skiff::shell {
// Registers every shell module's types, each through its module's own
// Register...Types(). Safe to call more than once.
void RegisterShellTypes();
// Wires the shell: the engine's and the shell's types, the built-in
// templates and scenes, and the facade's start-up commands. Call once
// before the engine starts.
void RegisterShell();
}  // namespace skiff::shell
