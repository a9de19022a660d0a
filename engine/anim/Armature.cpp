/*
 * Keeps an armature's list of animations and plays one at a time as a clock that raises events.
 * Play picks the animation and resets the counters, Update advances the time, works out how many
 * rounds have passed and dispatches one event per new round, then one at the end of a finite play.
 * Listeners run inside Update and may start or stop plays, so mPlayId changes with every Play and
 * Stop and tells Update to drop its old calculation.
 */
#include "engine/anim/Armature.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/Console.h"
#include "engine/core/Time.h"

namespace skiff {

SKIFF_DEFINE_TYPE(Armature, Behaviour::StaticType()) {
  t.describe("The armature of a skeletal animation: its animations and which one plays.");
  t.field("animationName", &Armature::animationName, "The animation the object is configured to show.");
  t.field("defaultAnimation", &Armature::defaultAnimation,
          "Played by Play() when nothing was played yet; empty: the first listed.");
  t.field("animations", &Armature::animations, "Its animations with their durations and play counts.");
  t.constant("LOOP_COMPLETE", std::string(Armature::LOOP_COMPLETE), "Event type of each finished round.");
  t.constant("COMPLETE", std::string(Armature::COMPLETE), "Event type of the end of a finite play.");
  t.readOnly("animationNames", &Armature::animationNames, "The names of its animations.");
  t.readOnly("isPlaying", &Armature::isPlaying, "Whether an animation plays.");
  t.readOnly("lastAnimationName", &Armature::lastAnimationName, "The last animation played; empty before the first.");
  t.readOnly("currentTime", &Armature::currentTime, "Seconds into the current play, rounds included.");
  // A member pointer doesn't carry default arguments, so each shorter form is registered as an
  // overload of its own.
  t.method(
       "SetAnimation", +[](Armature& a, const std::string& name) { a.SetAnimation(name); },
       "Adds an animation (duration in seconds per round, play count; 0: endless), or updates the one of that "
       "name.")
      .params("name");
  t.method(
       "SetAnimation", +[](Armature& a, const std::string& name, float duration) { a.SetAnimation(name, duration); })
      .params("name", "duration");
  t.method("SetAnimation", &Armature::SetAnimation).params("name", "duration", "playTimes");
  t.method(
      "Play", +[](Armature& a) { return a.Play(); },
      "Plays an animation from its start a number of rounds (0: endless; negative: its stored count); "
      "without arguments the current one. False for an unknown name.");
  t.method(
       "Play", +[](Armature& a, const std::string& name, int times) { return a.Play(name, times); })
      .params("name", "times");
  t.method("Stop", &Armature::Stop, "Stops playing.");
  // The event crosses as its fields: the listener gets (type, animationName).
  t.method(
       "AddEventListener",
       +[](Armature& a, const std::string& type, std::function<void(std::string, std::string)> fn) {
         return a.AddEventListener(type, [fn = std::move(fn)](const ArmatureEvent& e) {
           // Tested here because the wrapping lambda is never empty, so Dispatch's own check can't
           // notice an empty inner function.
           if (fn) fn(e.type, e.animationName);
         });
       },
       "Calls listener(type, animationName) for each event of the type; returns an id for RemoveEventListener.")
      .params("type", "listener");
  t.method("RemoveEventListener", &Armature::RemoveEventListener, "Removes a listener by its id.").params("id");
  t.method("HasEventListener", &Armature::HasEventListener, "Whether a listener hears events of the type.")
      .params("type");
}

// The pointer goes into the vector and holds only until `animations` is changed.
const ArmatureAnimation* Armature::FindAnimation(const std::string& name) const {
  for (const auto& a : animations)
    if (a.name == name) return &a;
  return nullptr;
}

std::vector<std::string> Armature::animationNames() const {
  std::vector<std::string> out;
  for (const auto& a : animations) out.push_back(a.name);
  return out;
}

void Armature::SetAnimation(const std::string& name, float duration, int playTimes) {
  for (auto& a : animations)
    if (a.name == name) {
      a.duration = duration;
      a.playTimes = playTimes;
      return;
    }
  animations.push_back({name, duration, playTimes});
}

bool Armature::Play(const std::string& name, int times) {
  const ArmatureAnimation* a = FindAnimation(name);
  if (!a) {
    Console::Warning("Armature " + gameObject()->name() + " has no animation \"" + name + "\"");
    return false;
  }
  mCurrent = name;
  // With a stored count of 3, times = -1 plays 3 rounds and times = 0 plays endlessly. A negative
  // stored count also becomes 0, endless.
  mTimes = times < 0 ? std::max(0, a->playTimes) : times;
  mRoundsDone = 0;
  mTime = 0;
  mPlaying = true;
  ++mPlayId;
  return true;
}

std::string Armature::CurrentName() const {
  if (!mCurrent.empty()) return mCurrent;
  if (!defaultAnimation.empty()) return defaultAnimation;
  // With no animations at all this is an empty name, which Play then normally fails to find and
  // reports with a warning.
  return animations.empty() ? std::string{} : animations.front().name;
}

bool Armature::Play() { return Play(CurrentName(), -1); }

void Armature::Stop() {
  mPlaying = false;
  // Counts even when nothing plays. The name and time are kept, so Play() later restarts the same
  // animation from zero.
  ++mPlayId;
}

int Armature::AddEventListener(const std::string& type, Listener fn) {
  // Ids start at 1 and are not reused, so Dispatch can't mistake a listener added during an event
  // for one just removed.
  const int id = mNextListener++;
  mListeners.push_back({id, type, std::move(fn)});
  return id;
}

void Armature::RemoveEventListener(int id) {
  std::erase_if(mListeners, [id](const Entry& e) { return e.id == id; });
}

bool Armature::HasEventListener(const std::string& type) const {
  return std::any_of(mListeners.begin(), mListeners.end(), [&](const Entry& e) { return e.type == type; });
}

void Armature::Dispatch(const char* type) {
  // Listeners change the list while called: go by the ids registered now,
  // skipping those removed meanwhile.
  std::vector<int> ids;
  for (const auto& e : mListeners)
    if (e.type == type) ids.push_back(e.id);
  // Built once with a copy of the name, so later listeners still get the animation the event
  // belongs to, even if an earlier one started another.
  const ArmatureEvent ev{type, mCurrent, this};
  for (int id : ids) {
    auto it = std::find_if(mListeners.begin(), mListeners.end(), [id](const Entry& e) { return e.id == id; });
    if (it == mListeners.end()) continue;
    Listener fn = it->fn;  // a copy: the listener may remove itself
    try {
      if (fn) fn(ev);
    } catch (const std::exception& ex) {
      Console::Error("Armature " + gameObject()->name() + " " + type + " listener failed: " + ex.what());
    }
  }
}

void Armature::Update() {
  if (!mPlaying) return;
  const ArmatureAnimation* a = FindAnimation(mCurrent);
  if (!a) {
    mPlaying = false;
    return;
  }
  // Copied because a listener may change `animations`, after which `a` may no longer be valid.
  const double duration = a->duration;
  mTime += Time::deltaTime();
  int rounds;
  if (duration > 0)
    rounds = static_cast<int>(std::min(std::floor(mTime / duration), 1e9));
  else
    rounds = mTimes > 0 ? mTimes : 0;  // an empty animation ends at once; endless it shows nothing
  const bool finished = mTimes > 0 && rounds >= mTimes;
  // A long frame can pass the end; the surplus rounds raise no events.
  if (finished) rounds = mTimes;
  const uint64_t play = mPlayId;
  // A frame spanning several rounds raises one event for each. The counter goes up before the
  // dispatch, so no round is reported twice.
  while (mRoundsDone < rounds) {
    ++mRoundsDone;
    Dispatch(LOOP_COMPLETE);
    if (mPlayId != play) return;  // a listener started or stopped a play
  }
  if (finished) {
    // Stopped before the event, so a listener that calls Play from COMPLETE leaves the new play
    // running.
    mPlaying = false;
    // Drops the overshoot: two rounds of 0.5 s end at exactly 1.0, even if the frame reached 1.2.
    mTime = duration * mTimes;
    Dispatch(COMPLETE);
  }
}

void Armature::OnDestroy() {
  mPlaying = false;
  mListeners.clear();
}

}  // namespace skiff
