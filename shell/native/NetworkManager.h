#pragma once
#include "shell/core/Manager.h"

namespace skiff::shell {

// The socket client manager; not built yet: it gets the framed TCP connection.
class NetworkManager : public Manager {
  SKIFF_OBJECT(NetworkManager)
};

}  // namespace skiff::shell
