#include "shell/screen/LangManager.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(LangManager, Manager::StaticType()) {}

}  // namespace skiff::shell
