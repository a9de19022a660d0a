#pragma once
namespace skiff {
// Registers the core module's types with the type registry.
void RegisterCoreTypes();
}  // namespace skiff
