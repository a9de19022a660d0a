#include "shell/audio/AudioManager.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(AudioManager, Manager::StaticType()) { t.describe("The audio manager."); }

}  // namespace skiff::shell
