#pragma once
namespace skiff::shell {
// Registers the shell's built-in templates and scenes (the JSON files of
// this folder). The types they name are registered by their modules.
void RegisterShellResources();
}  // namespace skiff::shell
