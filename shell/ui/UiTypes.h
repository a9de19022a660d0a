#pragma once
namespace skiff::shell {
// Registers the UI widgets.
void RegisterUiTypes();
}  // namespace skiff::shell
