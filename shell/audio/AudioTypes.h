#pragma once
namespace skiff::shell {
// Registers the audio manager.
void RegisterAudioTypes();
}  // namespace skiff::shell
