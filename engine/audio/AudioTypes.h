#pragma once
namespace skiff {
// Registers the audio component types (AudioSource, AudioListener).
void RegisterAudioTypes();
}  // namespace skiff
