#pragma once
namespace skiff::shell {
// Registers the asset and pool managers.
void RegisterAssetTypes();
}  // namespace skiff::shell
