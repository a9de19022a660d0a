#pragma once
namespace skiff::shell {
// Registers the layer and language managers and the screen adaptation components.
void RegisterScreenTypes();
}  // namespace skiff::shell
