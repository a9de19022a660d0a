#pragma once
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioBackend.h"

struct Mix_Chunk;

namespace skiff {

class WorkQueue;

// Plays voices on SDL2_mixer channels. A clip is decoded once, on the work
// queue, the first time it plays; its voices start when the decoding is
// done (a frame or a few later) and the decoded samples stay until the clip
// object is gone. Positions are in real time from the moment a voice was
// heard. The mixer has no resampling: a pitch other than 1 plays samples
// resampled once per clip and pitch (in hundredths), so a pitch set while a
// voice plays is heard from its next Play (the position follows at once).
class SdlAudioBackend final : public AudioBackend {
 public:
  // Opens the audio device (SDL_AUDIODRIVER chooses the driver); null and
  // the reason when there is none.
  static std::unique_ptr<SdlAudioBackend> Open(WorkQueue& work, std::string* error);
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  const char* name() const override { return "sdl2"; }
  void Advance(const AudioClock& now) override;
  AudioVoice Play(const AudioClip& clip, const VoiceSettings& settings) override;
  void Change(AudioVoice voice, const VoiceSettings& settings) override;
  void Pause(AudioVoice voice, bool paused) override;
  void Stop(AudioVoice voice) override;
  bool Alive(AudioVoice voice) const override;
  double Position(AudioVoice voice) const override;
  void SetMasterVolume(float volume) override;
  void SetApplicationPaused(bool paused) override;

  // The mixer channel a voice sounds on, -1 while it waits for its clip.
  int Channel(AudioVoice voice) const;
  size_t decodedClips() const;

 private:
  struct ChunkFree {
    void operator()(Mix_Chunk* c) const;
  };
  using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkFree>;
  // One clip's decoded samples, shared by its voices.
  struct Decoded {
    ObjectRef<AudioClip> clip;
    std::string name;
    ChunkPtr chunk;
    bool pending = true;
    bool failed = false;
  };
  struct Voice {
    uint32_t generation = 0;
    bool alive = false;
    bool paused = false;
    int channel = -1;
    bool channelLoops = false;  // the channel was started looping
    std::shared_ptr<Decoded> decoded;
    VoiceSettings settings;
    double length = 0;
    double position = 0;
  };
  // Counts decodings not yet finished, so that the device closes only when
  // no worker still reads its format.
  struct InFlight {
    std::mutex lock;
    std::condition_variable idle;
    int count = 0;
  };

  explicit SdlAudioBackend(WorkQueue& work);
  Voice* Find(AudioVoice v);
  const Voice* Find(AudioVoice v) const;
  std::shared_ptr<Decoded> Decode(const AudioClip& clip, float pitch);
  bool Start(uint32_t slot);
  void End(uint32_t slot);
  int FreeChannel();
  void ApplyVolume(const Voice& v);

  WorkQueue& mWork;
  std::shared_ptr<InFlight> mInFlight = std::make_shared<InFlight>();
  // By clip handle and pitch in hundredths.
  std::map<std::pair<uint64_t, int>, std::shared_ptr<Decoded>> mDecoded;
  int mChannels = 2;
  std::vector<Voice> mVoices;
  std::vector<uint32_t> mFree;
  std::vector<int> mChannelVoice;  // by channel: the voice slot, or -1
  size_t mLive = 0;
  double mNow = 0;  // real time
  bool mAppPaused = false;
};

}  // namespace skiff
