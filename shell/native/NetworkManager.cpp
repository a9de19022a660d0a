#include "shell/native/NetworkManager.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(NetworkManager, Manager::StaticType()) { t.describe("The socket client manager."); }

}  // namespace skiff::shell
