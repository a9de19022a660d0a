/*
 * Plays a looping typewriter effect by cutting a saved copy of the label's text. OnStart saves the
 * text and the byte length up to each character; Update steps an index and shows the matching
 * prefix. Text given to the label after OnStart is overwritten at the next step.
 */
#include "shell/ui/UITextAnimation.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(UITextAnimation, Behaviour::StaticType()) {
  t.describe("Reveals the last `count` characters of its label one per `time` seconds, in a loop.");
  t.field("time", &UITextAnimation::time, "Seconds of game time per step.");
  t.field("count", &UITextAnimation::count, "Characters revealed one by one at the end; 0: the whole text.");
}

void UITextAnimation::OnStart() {
  mText = gameObject()->GetComponent<Text>();
  mBackup = mText ? mText->text : std::string();
  mEnds.clear();
  // A UTF-8 character ends where the next byte is not a continuation byte (10xxxxxx): "aé" has
  // three bytes and gives the ends 1 and 3.
  for (size_t i = 0; i < mBackup.size(); ++i)
    if (i + 1 == mBackup.size() || (static_cast<unsigned char>(mBackup[i + 1]) & 0xC0) != 0x80) mEnds.push_back(i + 1);
  const int length = static_cast<int>(mEnds.size());
  if (count == 0) count = length;
  count = std::clamp(count, 0, length);
  mIndex = 0;
  mDeltaTime = 0;
}

void UITextAnimation::Update() {
  Text* label = mText.get();
  if (!label) return;
  mDeltaTime += Time::deltaTime();
  if (mDeltaTime < time) return;
  // Time left over counts towards the next step; a time of 0 or less steps on every update.
  mDeltaTime = time > 0 ? mDeltaTime - time : 0;
  // Scripts may set count at any time: kept within the text.
  const int length = static_cast<int>(mEnds.size());
  const int tail = std::clamp(count, 0, length);
  // With "Hello" and a count of 2 the index runs 1, 2, 0, so 4, 5 and then 3 characters show.
  mIndex = (mIndex + 1) % (tail + 1);
  const int shown = length - tail + mIndex;
  label->text = mBackup.substr(0, shown == 0 ? 0 : mEnds[static_cast<size_t>(shown - 1)]);
}

}  // namespace skiff::shell
