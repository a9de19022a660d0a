#pragma once
// Plays the armature's animations one after another, each a set number of
// rounds, starting over after the last.
#include <string>
#include <vector>

#include "engine/anim/Armature.h"
#include "engine/core/Component.h"
#include "engine/core/ScriptArg.h"

namespace skiff::shell {

struct AnimationSequenceConfig {
  std::string name;
  int times = 1;  // 0: endless, so the sequence stays on it
  bool operator==(const AnimationSequenceConfig&) const = default;
};

class AnimationSequence : public Behaviour {
  SKIFF_OBJECT(AnimationSequence)
 public:
  std::vector<AnimationSequenceConfig> configs;

  // Starts again from the first entry.
  void Replay();
  int index() const { return mIndex; }

  void OnStart() override;
  void OnDestroy() override;

 private:
  void PlayCurrent();
  void OnComplete();

  int mIndex = 0;
  ObjectRef<Armature> mArmature;
  int mListener = 0;
};

}  // namespace skiff::shell

namespace skiff {
template <>
struct FieldValue<shell::AnimationSequenceConfig> {
  static nlohmann::json Write(const shell::AnimationSequenceConfig& v, const SerializeContext&) {
    return {{"name", v.name}, {"times", v.times}};
  }
  static bool Read(const nlohmann::json& j, shell::AnimationSequenceConfig& out, const ResolveContext&) {
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string()) return false;
    shell::AnimationSequenceConfig c;
    c.name = j["name"].get<std::string>();
    if (j.contains("times")) {
      if (!j["times"].is_number_integer()) return false;
      c.times = j["times"].get<int>();
    }
    out = std::move(c);
    return true;
  }
};

// An entry as scripts see it: a table {name = "walk", times = 2} (times 1
// when left out), read and written as a copy.
template <>
struct ScriptArg<shell::AnimationSequenceConfig> : ScriptArgSupported {
  static bool Fits(const ScriptStack& s, int i);
  static shell::AnimationSequenceConfig Get(const ScriptStack& s, int i);
  static void Push(ScriptStack& s, const shell::AnimationSequenceConfig& v);
  static std::string Name() { return "{name: string, times: integer}"; }
};
}  // namespace skiff
