#pragma once
#include "shell/core/Manager.h"

namespace skiff::shell {

// The audio manager; not built yet: it gets music, sounds and their persisted switches.
class AudioManager : public Manager {
  SKIFF_OBJECT(AudioManager)
};

}  // namespace skiff::shell
