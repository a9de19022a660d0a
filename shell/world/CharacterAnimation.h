#pragma once
#include <cstdint>
#include <functional>

#include "engine/core/Math.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/TweenHandle.h"
#include "shell/world/CallerPin.h"
#include "shell/world/CharacterData.h"
#include "shell/world/UISpriteRenderAnimation.h"

namespace skiff::shell {

// A world-space walker: walks straight lines at a constant speed on
// unscaled time, faces one of four directions and shows that facing's strip
// of its sheet on its body. Half transparent inside areas named "trigger".
class CharacterAnimation : public Behaviour {
  SKIFF_OBJECT(CharacterAnimation)
 public:
  // Facings; the value is also the row of the sheet. None: no sheet yet.
  enum class Status : int32_t { Down = 0, Left = 1, Right = 2, Up = 3, None = 4 };

  ObjectRef<UISpriteRenderAnimation> anim;  // the body
  ObjectRef<SpriteRenderer> shadow;         // takes the body's alpha
  ObjectRef<CharacterData> character;       // the sheet
  Status status = Status::None;
  std::function<void()> onFinish;  // a move ended

  virtual Vector3 Position() const;
  virtual void SetPosition(Vector3 p);
  bool IsMoving() const { return m_IsMoving; }
  int32_t Direction() const { return static_cast<int32_t>(status); }
  void SetDirection(int32_t val) { SetStatus(static_cast<Status>(val)); }

  // Takes a sheet and shows its Down strip.
  void InitData(CharacterData* data);
  // x > 0.5 Right, x < -0.5 Left, y > 0.5 Up, otherwise Down.
  static Status CalculateStatus(Vector3 dir);
  // Shows the strip of `val`. A facing without strip, or a walker without
  // sheet or body, stays as it is.
  void SetStatus(Status val);
  // Walks to `target` at `speed` units per second; at the target already,
  // onFinish comes at once. A speed that is not above 0 and finite (or a
  // target that is not finite) is refused: nothing changes.
  virtual void MoveTo(Vector3 target, float speed);
  virtual void Stop() { m_IsMoving = false; }
  void SetAlpha(float val);
  // Blinks 0.6 s, then takes the shadow's colour.
  void Fade();

  void OnCreate() override;
  void Update() override;
  void OnTriggerEnter2D(Collider2D& other) override;
  void OnTriggerExit2D(Collider2D& other) override;

 protected:
  enum class MoveStart { Started, Arrived, Refused };
  // MoveTo without the arrival call, so that a walk over many waypoints in
  // place loops instead of recursing.
  virtual MoveStart BeginMove(Vector3 target, float speed);
  virtual void UpdateFrame(float deltaTime);
  virtual void FinishMove();
  // Calls onFinish; false when the call destroyed this walker.
  bool CallFinish();
  // Speed and target a move may start with; warns otherwise.
  bool MoveAllowed(Vector3 target, float speed) const;
  // Puts the strip of `val` on the body; false when there is none.
  bool ApplyStrip(Status val);

  ObjectRef<Transform> m_Trans;
  Vector3 m_MoveSpeed;
  Vector3 m_MoveTarget;
  float m_MoveTime = 0;
  bool m_IsMoving = false;
  MissingPart mMissing;
  CallerPin mPin;

 private:
  TweenHandle mBlink[6];
};

// (x, y, z) / its length; zero stays zero.
Vector3 Normalised(Vector3 v);

}  // namespace skiff::shell
