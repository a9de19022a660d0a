#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "shell/world/CharacterAnimation.h"

namespace skiff::shell {

// The player's own walker. Its position is logical (z always 0), its time
// is the wall clock (Clock) so that movement ignores frame time and time
// scale, and it tells the scripts where it is and where it heads: once at
// the start of every movement, then at least every Tick seconds, and once
// when it stops. Two ways of moving: path segments (MoveTo) and a
// direction (MoveDirect) whose every position onVerify must accept.
class MainCharacterAnimation : public CharacterAnimation {
  SKIFF_OBJECT(MainCharacterAnimation)
 public:
  static constexpr int32_t MODE_PATH = 0;
  static constexpr int32_t MODE_DIRECT = 1;

  // (from, to, wall-clock ms, mode)
  std::function<void(Vector3, Vector3, double, int32_t)> onNextStep;
  // (direction, position, wall-clock ms)
  std::function<void(int32_t, Vector3, double)> onStopStep;
  // The first two pieces of a trigger's name split at "_".
  std::function<void(std::string, std::string)> onEnterTrigger;
  std::function<void(std::string, std::string)> onExitTrigger;
  // May the walker stand here; direct movement without it is refused.
  std::function<bool(Vector3)> onVerify;
  std::function<void()> onUpdate;  // every frame of movement but the first
  float Tick = 0.5f;

  Vector3 Position() const override { return m_Position; }
  void SetPosition(Vector3 p) override;
  void MoveTo(Vector3 target, float speed) override;
  // Moves along `dir` x `speed` per second until stopped or refused; the
  // length of `dir` scales the speed.
  void MoveDirect(Vector3 dir, float speed);
  void StopDirect();
  // Ends path movement and always sends one stop message.
  void Stop() override;

  void Update() override;
  void OnTriggerEnter2D(Collider2D& other) override;
  void OnTriggerExit2D(Collider2D& other) override;

  // The first two pieces of `name` split at every "_"; false without "_".
  static bool SplitTriggerName(const std::string& name, std::string& first, std::string& second);

 protected:
  // Walks paths through BeginMove so that points in place loop, not recurse.
  friend class SceneController;

  MoveStart BeginMove(Vector3 target, float speed) override;

  Vector3 m_Offset{0.8f, 0.8f, 0};  // the second probe point of direct movement
  float m_NextTick = 0;
  bool m_IsStart = false;
  bool m_IsDirect = false;
  Vector3 m_Position;
  int64_t m_LastTime = 0;

 private:
  // Seconds since the last frame on the wall clock; a clock set back gives 0.
  float Elapsed();
  // Each returns false when its callback destroyed this walker.
  bool PathStep();
  bool DirectStep();
  bool StopStep();
  bool Accepted(Vector3 p, bool& alive);
  bool CallUpdate();
  void Report(const std::function<void(std::string, std::string)>& to, Collider2D& other);
};

}  // namespace skiff::shell
