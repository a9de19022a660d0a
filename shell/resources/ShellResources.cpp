#include "shell/resources/ShellResources.h"

namespace skiff {
void RegisterShellResourceFiles();  // generated from the JSON files
}

namespace skiff::shell {
void RegisterShellResources() { RegisterShellResourceFiles(); }
}  // namespace skiff::shell
