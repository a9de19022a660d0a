/*
 * Registers the audio manager's type through its StaticType call.
 */
#include "shell/audio/AudioTypes.h"

#include "shell/audio/AudioManager.h"

namespace skiff::shell {
void RegisterAudioTypes() { AudioManager::StaticType(); }
}  // namespace skiff::shell
