#include "shell/assets/AssetManager.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(AssetManager, Manager::StaticType()) {}

}  // namespace skiff::shell
