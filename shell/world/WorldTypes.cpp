#include "shell/world/WorldTypes.h"

namespace skiff::shell {
void RegisterWorldTypes() {}
}  // namespace skiff::shell
