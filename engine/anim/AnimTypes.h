#pragma once
namespace skiff {
// Registers the skeletal-animation module's types with the type registry.
void RegisterAnimTypes();
}  // namespace skiff
