#pragma once
namespace skiff::shell {
// Registers the app layer's own types: the bootstrap component and the
// scripts' way to the managers.
void RegisterAppTypes();
}  // namespace skiff::shell
