#include "shell/audio/AudioManager.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(AudioManager, Manager::StaticType()) {}

}  // namespace skiff::shell
