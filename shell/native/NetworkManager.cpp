#include "shell/native/NetworkManager.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(NetworkManager, Manager::StaticType()) {}

}  // namespace skiff::shell
