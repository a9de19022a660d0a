#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Text.h"

namespace skiff::shell {

// A typewriter on its label: the text but its last `count` characters
// shows always; those appear one per `time` seconds of game time, then
// vanish together and start again. Characters are code points.
class UITextAnimation : public Behaviour {
  SKIFF_OBJECT(UITextAnimation)
 public:
  float time = 1;
  int count = 0;  // 0: the whole text, filled in at start

  void OnStart() override;
  void Update() override;

 private:
  ObjectRef<Text> mText;
  std::string mBackup;
  std::vector<size_t> mEnds;  // byte length of the first i + 1 code points
  float mDeltaTime = 0;
  int mIndex = 0;
};

}  // namespace skiff::shell
