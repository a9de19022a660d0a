/*
 * Walks a UI character in a straight line across frames and swaps its sprite strip to match the
 * way it faces. MoveTo turns a target and a speed into a velocity and a remaining time;
 * UpdateFrame spends that time frame by frame, lands exactly on the target and reports through
 * FinishMove. Turning ends in ApplyStrip, which needs both a sheet and a body.
 */
#include "shell/world/UICharacter.h"

#include <cmath>
#include <string>

#include "engine/core/Console.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "shell/world/CharacterAnimation.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(UICharacter, Behaviour::StaticType()) {
  t.describe("A walker on a UI image.");
  t.field("anim", &UICharacter::anim, "The body.");
  t.field("character", &UICharacter::character, "The sprite sheet.");
  t.field("status", &UICharacter::status, "The facing (UICharacter.Status).");
  t.field("onFinish", &UICharacter::onFinish, "Called when a move ends.");
  t.readOnly("IsMoving", &UICharacter::IsMoving, "A move is under way.");
  t.readWrite("Direction", &UICharacter::Direction, &UICharacter::SetDirection,
              "The facing as a number; writing turns the walker.");
  t.method("InitData", &UICharacter::InitData, "Takes a sheet and shows the strip of the current facing.")
      .params("data");
  t.method(
       "CalculateStatus", +[](UICharacter&, Vector3 dir) { return UICharacter::CalculateStatus(dir); },
       "The facing for a direction.")
      .params("dir");
  t.method("SetStatus", &UICharacter::SetStatus, "Turns the walker.").params("val");
  t.method(
       "MoveTo", +[](UICharacter& c, Vector3 target, float speed) { c.MoveTo(target, speed); },
       "Walks straight to a point, in units per second.")
      .params("target", "speed");
  t.method(
      "Stop", +[](UICharacter& c) { c.Stop(); }, "Ends the move without onFinish.");
}

void UICharacter::OnCreate() {
  m_Trans = transform();
  InitData(character.get());
}

UICharacter::Status UICharacter::CalculateStatus(Vector3 dir) {
  return static_cast<Status>(CharacterAnimation::CalculateStatus(dir));
}

// `status` is written only once a sheet, a body and a non-empty strip are all there. A failed turn
// therefore keeps the old facing, and SetStatus with the same value will try again instead of
// seeing no change.
bool UICharacter::ApplyStrip(Status val) {
  CharacterData* data = character.get();
  if (!data) return false;
  UISpriteAnimation* body = anim.get();
  if (!body) {
    mMissing.Warn(*this, MissingPart::BODY, "body");
    return false;
  }
  const CharacterData::Sprites& strip = data->GetSprites(static_cast<int32_t>(val));
  if (strip.empty()) return false;
  status = val;
  body->SetSprites(strip);
  return true;
}

void UICharacter::InitData(CharacterData* data) {
  character = data;
  // SetStatus would skip this, because the facing is the same and only the sheet is new.
  if (data) ApplyStrip(status);
}

void UICharacter::SetStatus(Status val) {
  if (val != status) ApplyStrip(val);
}

void UICharacter::MoveTo(Vector3 target, float speed) {
  const bool finite = std::isfinite(target.x) && std::isfinite(target.y) && std::isfinite(target.z);
  const Vector3 p = transform()->localPosition();
  const float dist = (target - Vector3{p.x, p.y, 0}).magnitude();
  const float time = dist / speed;
  // Written as !(speed > 0) so that NaN is refused too. The time is tested as well because a tiny
  // speed can overflow the division. Nothing has been stored yet, so a refused call leaves the
  // current move untouched.
  if (!(speed > 0) || !std::isfinite(speed) || !finite || !std::isfinite(time)) {
    Console::Warning("UICharacter on " + gameObject()->name() +
                     ": MoveTo refused, speed above 0 and a finite target needed (speed " + std::to_string(speed) +
                     ")");
    return;
  }
  // A zero distance has no direction to normalise, so the callback runs at once, inside this call.
  if (!(dist > 0)) {
    FinishMove();
    return;
  }
  const Vector3 dir = Normalised({target.x - p.x, target.y - p.y, target.z});
  SetStatus(CalculateStatus(dir));
  // From (0, 0, 0) to (30, 40, 0) at speed 100 the distance is 50, giving a velocity of (60, 80,
  // 0) for 0.5 seconds.
  m_MoveTarget = target;
  m_MoveSpeed = dir * speed;
  m_MoveTime = time;
  m_IsMoving = true;
}

void UICharacter::UpdateFrame(float deltaTime) {
  if (!m_IsMoving) return;
  float step = deltaTime;
  if (m_SmoothTime > 0) step += m_SmoothTime;
  m_SmoothTime = 0;
  m_MoveTime -= step;
  if (m_MoveTime <= 0) {
    // With 0.01 s left and a step of 0.03 s, 0.02 s is carried over and added to the next moving
    // frame's step.
    m_SmoothTime = -m_MoveTime;
    transform()->setLocalPosition(m_MoveTarget);
    // Cleared before the callback, so that a MoveTo made inside it starts the next move and is not
    // switched off afterwards.
    m_IsMoving = false;
    FinishMove();
    return;
  }
  transform()->setLocalPosition(transform()->localPosition() + m_MoveSpeed * step);
}

void UICharacter::FinishMove() {
  if (!onFinish) return;
  const CallerPin::Scope running = mPin.Enter(this);
  const auto callback = onFinish;  // the callback may replace the field
  callback();
}

void UICharacter::Update() { UpdateFrame(Time::unscaledDeltaTime()); }

}  // namespace skiff::shell
