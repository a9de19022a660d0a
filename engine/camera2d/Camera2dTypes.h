#pragma once
namespace skiff {
// Registers the 2D follow camera and its confiner.
void RegisterCamera2dTypes();
}  // namespace skiff
