#pragma once
namespace skiff::shell {
// Registers the application core's types: the facade, the manager base,
// the views, AppConst and Config.
void RegisterCoreTypes();
}  // namespace skiff::shell
