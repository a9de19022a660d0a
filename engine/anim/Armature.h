#pragma once
// The armature of the skeletal-animation runtime: which animations it has,
// which one plays and for how many rounds. Poses and drawing arrive with the
// content loader; until then an animation is its name and its duration, and
// playback advances in game time so that the events fire when they would.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace skiff {

class Armature;

struct ArmatureAnimation {
  std::string name;
  float duration = 1;  // seconds per round
  int playTimes = 1;   // rounds when played with the stored count; 0: endless
  bool operator==(const ArmatureAnimation&) const = default;
};

struct ArmatureEvent {
  std::string type;
  std::string animationName;
  Armature* armature = nullptr;
};

class Armature : public Behaviour {
  SKIFF_OBJECT(Armature)
 public:
  static constexpr const char* LOOP_COMPLETE = "loopComplete";  // each finished round
  static constexpr const char* COMPLETE = "complete";           // a finite play ended
  using Listener = std::function<void(const ArmatureEvent&)>;

  // The animation the object is configured to show.
  std::string animationName;
  // Played by Play() when nothing was played yet; empty: the first listed.
  std::string defaultAnimation;
  std::vector<ArmatureAnimation> animations;

  const ArmatureAnimation* FindAnimation(const std::string& name) const;
  std::vector<std::string> animationNames() const;
  // Adds the animation, or updates the one of that name.
  void SetAnimation(const std::string& name, float duration = 1, int playTimes = 1);

  // Plays `name` from its start `times` rounds (0: endless; negative: the
  // animation's stored count). False, with a warning, for an unknown name.
  bool Play(const std::string& name, int times);
  // Plays the current animation (the last played, else the default) with
  // its stored count.
  bool Play();
  void Stop();
  bool isPlaying() const { return mPlaying; }
  // The last animation played; empty before the first.
  const std::string& lastAnimationName() const { return mCurrent; }
  // Seconds into the current play, rounds included.
  double currentTime() const { return mTime; }

  // Listeners may add or remove listeners and start plays while called.
  int AddEventListener(const std::string& type, Listener fn);
  void RemoveEventListener(int id);
  bool HasEventListener(const std::string& type) const;

  void Update() override;
  void OnDestroy() override;

 private:
  struct Entry {
    int id;
    std::string type;
    Listener fn;
  };
  void Dispatch(const char* type);
  std::string CurrentName() const;

  std::vector<Entry> mListeners;
  int mNextListener = 1;
  std::string mCurrent;
  int mTimes = 0;
  int mRoundsDone = 0;
  double mTime = 0;
  bool mPlaying = false;
  uint64_t mPlayId = 0;  // changes with every Play and Stop
};

template <>
struct FieldValue<ArmatureAnimation> {
  static nlohmann::json Write(const ArmatureAnimation& v, const SerializeContext&) {
    return {{"name", v.name}, {"duration", v.duration}, {"playTimes", v.playTimes}};
  }
  static bool Read(const nlohmann::json& j, ArmatureAnimation& out, const ResolveContext&) {
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string()) return false;
    ArmatureAnimation a;
    a.name = j["name"].get<std::string>();
    if (j.contains("duration")) {
      if (!j["duration"].is_number()) return false;
      a.duration = j["duration"].get<float>();
    }
    if (j.contains("playTimes")) {
      if (!j["playTimes"].is_number_integer()) return false;
      a.playTimes = j["playTimes"].get<int>();
    }
    out = std::move(a);
    return true;
  }
};

}  // namespace skiff
