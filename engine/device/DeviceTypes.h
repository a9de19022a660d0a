#pragma once
namespace skiff {
// Registers the device services and their enumerations with the type registry.
void RegisterDeviceTypes();
}  // namespace skiff
