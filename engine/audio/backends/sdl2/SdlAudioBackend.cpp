/*
 * Plays voices through SDL_mixer, with decoding done on the work queue. Play takes a voice slot
 * and asks Decode for the samples shared under clip and pitch; while these are pending the voice
 * waits, and Advance later calls Start, which claims a channel. End gives back both channel and
 * slot. A voice's channel and the entry in mChannelVoice mirror each other: Start links them and
 * End unlinks them. Advance also moves the positions and drops unused samples.
 */
#include "engine/audio/backends/sdl2/SdlAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/Console.h"
#include "engine/thread/WorkQueue.h"

namespace skiff {

namespace {
constexpr int FIRST_CHANNELS = 16;

// Hundredths: pitches closer than that share their samples.
int PitchKey(float pitch) { return static_cast<int>(std::lround(pitch * 100)); }

// The samples played `pitch` times as fast, by linear interpolation between
// neighbouring frames of 16-bit samples.
Mix_Chunk* Resampled(const Mix_Chunk& in, int channels, float pitch) {
  const auto* src = reinterpret_cast<const int16_t*>(in.abuf);
  const size_t frames = in.alen / (sizeof(int16_t) * static_cast<size_t>(channels));
  // 4000 bytes of stereo samples are 1000 frames. Pitch 2 gives floor(999 / 2) + 1 = 500 frames,
  // the last read at source frame 998; pitch 0.5 gives 1999, the last read at frame 999.
  const size_t out = frames > 1 ? static_cast<size_t>(static_cast<double>(frames - 1) / pitch) + 1 : frames;
  auto* c = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
  // At least one sample is asked for, so that an empty clip does not request zero bytes and a null
  // result can be taken as out of memory.
  auto* dst = static_cast<int16_t*>(SDL_malloc(std::max<size_t>(1, out * static_cast<size_t>(channels)) * 2));
  if (!c || !dst) {
    SDL_free(c);
    SDL_free(dst);
    throw std::runtime_error("out of memory");
  }
  for (size_t i = 0; i < out; ++i) {
    const double at = static_cast<double>(i) * pitch;
    // Both neighbours are held to the last frame, so that the end of the clip blends with itself
    // and no read passes the buffer.
    const size_t a = std::min(static_cast<size_t>(at), frames - 1), b = std::min(a + 1, frames - 1);
    const double t = at - static_cast<double>(a);
    for (int ch = 0; ch < channels; ++ch) {
      const double va = src[a * static_cast<size_t>(channels) + static_cast<size_t>(ch)];
      const double vb = src[b * static_cast<size_t>(channels) + static_cast<size_t>(ch)];
      dst[i * static_cast<size_t>(channels) + static_cast<size_t>(ch)] =
          static_cast<int16_t>(std::lround(va + (vb - va) * t));
    }
  }
  // Marks the samples as owned by the chunk: Mix_FreeChunk then frees them too, which is why both
  // blocks come from SDL_malloc.
  c->allocated = 1;
  c->abuf = reinterpret_cast<Uint8*>(dst);
  c->alen = static_cast<Uint32>(out * static_cast<size_t>(channels) * 2);
  c->volume = MIX_MAX_VOLUME;
  return c;
}
}  // namespace

void SdlAudioBackend::ChunkFree::operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(WorkQueue& work, std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    if (error) *error = Mix_GetError();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  Mix_AllocateChannels(FIRST_CHANNELS);
  auto backend = std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend(work));
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  // Loading converts clips to the format of the opened device, so the resampler must split frames
  // by the device's channel count.
  Mix_QuerySpec(&frequency, &format, &channels);
  backend->mChannels = std::max(1, channels);
  return backend;
}

SdlAudioBackend::SdlAudioBackend(WorkQueue& work) : mWork(work), mChannelVoice(FIRST_CHANNELS, -1) {}

SdlAudioBackend::~SdlAudioBackend() {
  // The order matters: channels stop before their samples are freed, the wait keeps the device
  // open while a job may still use its format, and the chunks are freed before the mixer closes.
  Mix_HaltChannel(-1);
  {
    std::unique_lock guard(mInFlight->lock);
    mInFlight->idle.wait(guard, [&] { return mInFlight->count == 0; });
  }
  mVoices.clear();
  mDecoded.clear();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::shared_ptr<SdlAudioBackend::Decoded> SdlAudioBackend::Decode(const AudioClip& clip, float pitch) {
  const int pitchKey = PitchKey(pitch);
  // The clip's slot fills the upper 32 bits of the key and its generation the lower, so a later
  // clip in the same slot gets its own entry. Pitches 1 and 1.004 both round to 100 and share one.
  auto& slot = mDecoded[{(static_cast<uint64_t>(clip.slot()) << 32) | clip.generation(), pitchKey}];
  // Pending and failed entries are returned as well: a clip is submitted once per pitch key, and a
  // failed decoding is not tried again while its entry lasts.
  if (slot) return slot;
  slot = std::make_shared<Decoded>();
  slot->clip = ObjectRef<AudioClip>(const_cast<AudioClip*>(&clip));
  slot->name = clip.name();
  // The job owns a copy of the bytes and a ticket of the in-flight count,
  // given back when the job is done with or dropped unrun.
  struct Ticket {
    std::shared_ptr<InFlight> f;
    explicit Ticket(std::shared_ptr<InFlight> in) : f(std::move(in)) {
      std::lock_guard guard(f->lock);
      ++f->count;
    }
    ~Ticket() {
      std::lock_guard guard(f->lock);
      if (--f->count == 0) f->idle.notify_all();
    }
  };
  auto ticket = std::make_unique<Ticket>(mInFlight);
  // Held weakly and without the backend itself, so that a result arriving after the entry is gone
  // is dropped.
  std::weak_ptr<Decoded> into = slot;
  mWork.SubmitThen(
      [bytes = clip.bytes(), ticket = std::move(ticket), pitchKey, channels = mChannels]() {
        // SDL keeps its error text per thread; a worker is no SDL thread, so
        // that storage is given back here or never.
        struct ThreadData {
          ~ThreadData() { SDL_TLSCleanup(); }
        } cleanup;
        // Reads the bytes in place without copying, so the job's own copy must outlive the load.
        // The 1 passed to the loader makes it close rw, even when loading fails.
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        ChunkPtr c(rw ? Mix_LoadWAV_RW(rw, 1) : nullptr);
        if (!c) throw std::runtime_error(Mix_GetError());
        // The rate comes from the rounded key, not from the pitch asked for, so the samples do not
        // depend on which of the sharing voices came first. Key 100 is pitch 1 and needs no
        // resampling.
        if (pitchKey != 100) c = ChunkPtr(Resampled(*c, channels, static_cast<float>(pitchKey) / 100));
        return c;
      },
      [into](JobResult<ChunkPtr> r) {
        auto d = into.lock();
        if (!d) return;
        // Cleared on failure too: Advance then stops waiting, Start finds no chunk, and the voice
        // is ended instead of hanging.
        d->pending = false;
        if (r.ok() && r.value) {
          d->chunk = std::move(*r.value);
        } else {
          d->failed = true;
          if (r.status == JobStatus::Failed) Console::Error("Audio clip " + d->name + " cannot be decoded: " + r.error);
        }
      });
  return slot;
}

AudioVoice SdlAudioBackend::Play(const AudioClip& clip, const VoiceSettings& settings) {
  const uint32_t slot = TakeVoiceSlot(mVoices, mFree);
  Voice& v = mVoices[slot];
  v.generation += 1;
  v.alive = true;
  v.paused = false;
  v.channel = -1;
  v.decoded = Decode(clip, settings.pitch);
  v.settings = settings;
  v.length = clip.length();
  v.position = 0;
  ++mLive;
  // Samples already decoded start at once. When that fails the voice is ended here, and the handle
  // returned is dead from the start.
  if (!v.decoded->pending && !Start(slot)) End(slot);
  return {slot, v.generation};
}

// Returns the first channel without a voice, or doubles the table when all are taken: 16 used
// channels become 32 and channel 16 is returned. A channel whose sound has run out still counts as
// taken until End clears its entry. The caller has to fill in the entry itself.
int SdlAudioBackend::FreeChannel() {
  for (size_t i = 0; i < mChannelVoice.size(); ++i)
    if (mChannelVoice[i] < 0) return static_cast<int>(i);
  const int before = static_cast<int>(mChannelVoice.size());
  mChannelVoice.resize(mChannelVoice.size() * 2, -1);
  Mix_AllocateChannels(static_cast<int>(mChannelVoice.size()));
  return before;
}

void SdlAudioBackend::ApplyVolume(const Voice& v) {
  if (v.channel >= 0) Mix_Volume(v.channel, static_cast<int>(std::lround(v.settings.volume * MIX_MAX_VOLUME)));
}

bool SdlAudioBackend::Start(uint32_t slot) {
  Voice& v = mVoices[slot];
  if (!v.decoded->chunk) return false;
  const int channel = FreeChannel();
  // Set before playing, so that the first samples are not heard at the volume left by the
  // channel's former voice.
  Mix_Volume(channel, static_cast<int>(std::lround(v.settings.volume * MIX_MAX_VOLUME)));
  if (Mix_PlayChannel(channel, v.decoded->chunk.get(), v.settings.loop ? -1 : 0) < 0) return false;
  // The voice may have been paused while it waited for its samples.
  if (v.paused) Mix_Pause(channel);
  v.channel = channel;
  v.channelLoops = v.settings.loop;
  mChannelVoice[static_cast<size_t>(channel)] = static_cast<int>(slot);
  return true;
}

void SdlAudioBackend::End(uint32_t slot) {
  Voice& v = mVoices[slot];
  if (v.channel >= 0) {
    Mix_HaltChannel(v.channel);
    mChannelVoice[static_cast<size_t>(v.channel)] = -1;
  }
  v.channel = -1;
  v.alive = false;
  // Released only after the channel is halted, since the mixer plays straight from these samples.
  v.decoded.reset();
  --mLive;
  mFree.push_back(slot);
}

void SdlAudioBackend::Advance(const AudioClock& now) {
  // A clock that steps back counts as no time passed.
  const double dt = std::max(0.0, now.realTime - mNow);
  mNow = now.realTime;
  for (uint32_t i = 0; i < mVoices.size() && mLive > 0; ++i) {
    Voice& v = mVoices[i];
    if (!v.alive) continue;
    if (v.channel < 0) {
      // Position stays at 0 while waiting, so decoding time is not counted as heard.
      if (v.decoded->pending) continue;
      if (!Start(i)) End(i);
      continue;
    }
    // The mixer fixes a channel's looping when it starts: a voice whose
    // looping was switched on starts over when the channel ends, one
    // switched off ends at the clip's end.
    if (!Mix_Playing(v.channel)) {
      if (!v.settings.loop || Mix_PlayChannel(v.channel, v.decoded->chunk.get(), -1) < 0) End(i);
      v.position = 0;
      v.channelLoops = true;
      continue;
    }
    if (v.paused || mAppPaused) continue;
    v.position += dt * v.settings.pitch;
    // Take length 2 and position 2.1. A looping voice wraps to 0.1. A voice whose looping was
    // switched off is ended here, because its channel would go on repeating. One started without
    // looping is held at 2 until the mixer reports its channel done.
    if (v.length > 0 && v.position >= v.length) {
      if (!v.settings.loop && v.channelLoops) {
        End(i);
        continue;
      }
      v.position = v.settings.loop ? std::fmod(v.position, v.length) : v.length;
    }
  }
  // Samples of clips that are gone and no voice holds.
  std::erase_if(mDecoded, [](const auto& kv) {
    // A use count of 1 means that the map alone holds the entry. Pending ones are kept for their
    // result.
    return !kv.second->pending && !kv.second->clip.get() && kv.second.use_count() == 1;
  });
}

SdlAudioBackend::Voice* SdlAudioBackend::Find(AudioVoice h) {
  if (h.slot >= mVoices.size()) return nullptr;
  Voice& v = mVoices[h.slot];
  return v.alive && v.generation == h.generation ? &v : nullptr;
}

const SdlAudioBackend::Voice* SdlAudioBackend::Find(AudioVoice h) const {
  return const_cast<SdlAudioBackend*>(this)->Find(h);
}

void SdlAudioBackend::Change(AudioVoice voice, const VoiceSettings& settings) {
  Voice* v = Find(voice);
  if (!v) return;
  v->settings = settings;
  // Only the volume goes to the mixer; Advance reads the new loop flag and pitch from the
  // settings.
  ApplyVolume(*v);
}

void SdlAudioBackend::Pause(AudioVoice voice, bool paused) {
  Voice* v = Find(voice);
  if (!v) return;
  v->paused = paused;
  if (v->channel < 0) return;
  if (paused)
    Mix_Pause(v->channel);
  else
    Mix_Resume(v->channel);
}

void SdlAudioBackend::Stop(AudioVoice voice) {
  if (Find(voice)) End(voice.slot);
}

bool SdlAudioBackend::Alive(AudioVoice voice) const { return Find(voice) != nullptr; }

double SdlAudioBackend::Position(AudioVoice voice) const {
  const Voice* v = Find(voice);
  return v ? v->position : 0;
}

void SdlAudioBackend::SetMasterVolume(float volume) {
  Mix_MasterVolume(static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
}

void SdlAudioBackend::SetApplicationPaused(bool paused) {
  mAppPaused = paused;
  // The whole device: each channel keeps its own pause for afterwards.
  SDL_PauseAudio(paused ? 1 : 0);
}

int SdlAudioBackend::Channel(AudioVoice voice) const {
  const Voice* v = Find(voice);
  return v ? v->channel : -1;
}

size_t SdlAudioBackend::decodedClips() const {
  size_t n = 0;
  for (const auto& [key, d] : mDecoded) n += d->chunk ? 1 : 0;
  return n;
}

}  // namespace skiff
