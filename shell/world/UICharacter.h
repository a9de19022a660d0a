#pragma once
#include <cstdint>
#include <functional>

#include "engine/core/Math.h"
#include "shell/world/CallerPin.h"
#include "shell/world/CharacterData.h"
#include "shell/world/UISpriteAnimation.h"

namespace skiff::shell {

// The walker on a UI image: its body is a UISpriteAnimation, it works on
// the transform's local position (z included), and the time by which it
// overshoots one move is spent in the first frame of the next, so a chain
// of moves keeps an exact average speed.
class UICharacter : public Behaviour {
  SKIFF_OBJECT(UICharacter)
 public:
  enum class Status : int32_t { Down = 0, Left = 1, Right = 2, Up = 3 };

  ObjectRef<UISpriteAnimation> anim;
  ObjectRef<CharacterData> character;
  Status status = Status::Down;
  std::function<void()> onFinish;

  bool IsMoving() const { return m_IsMoving; }
  int32_t Direction() const { return static_cast<int32_t>(status); }
  void SetDirection(int32_t val) { SetStatus(static_cast<Status>(val)); }

  // Takes a sheet and shows the strip of the current facing.
  void InitData(CharacterData* data);
  static Status CalculateStatus(Vector3 dir);
  void SetStatus(Status val);
  virtual void MoveTo(Vector3 target, float speed);
  virtual void Stop() { m_IsMoving = false; }

  void OnCreate() override;
  void Update() override;

 protected:
  virtual void UpdateFrame(float deltaTime);
  virtual void FinishMove();
  bool ApplyStrip(Status val);

  ObjectRef<Transform> m_Trans;
  Vector3 m_MoveSpeed;
  Vector3 m_MoveTarget;
  float m_SmoothTime = 0;  // overshoot of the last arrival, for the next moving frame
  float m_MoveTime = 0;
  bool m_IsMoving = false;

 private:
  MissingPart mMissing;
  CallerPin mPin;
};

}  // namespace skiff::shell
