#pragma once
namespace skiff {
// Registers the UI component types.
void RegisterUiTypes();
}  // namespace skiff
