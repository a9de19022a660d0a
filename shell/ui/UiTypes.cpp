#include "shell/ui/UiTypes.h"

#include "shell/ui/UIDebug.h"

namespace skiff::shell {
void RegisterUiTypes() { UIDebug::StaticType(); }
}  // namespace skiff::shell
