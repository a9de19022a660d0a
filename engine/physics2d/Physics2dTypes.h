#pragma once
namespace skiff {
// Registers the 2D physics components.
void RegisterPhysics2dTypes();
}  // namespace skiff
