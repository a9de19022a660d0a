#pragma once
namespace skiff::shell {
// Registers Util, UIDebug and the util module's components with the type registry.
void RegisterUtilTypes();
}  // namespace skiff::shell
