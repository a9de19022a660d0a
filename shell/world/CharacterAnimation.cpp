/*
 * Moves a walker by countdown: BeginMove() turns it, stores target, velocity and the time needed,
 * and sets m_IsMoving. Update() hands each frame's time to UpdateFrame(), which advances the
 * position until the time runs out, puts the walker on the target and calls onFinish through
 * FinishMove(). Facing changes go through ApplyStrip(), which needs both a sheet and a body.
 * Trigger areas and Fade() change only colours and leave the movement alone.
 */
#include "shell/world/CharacterAnimation.h"

#include <cmath>
#include <string>

#include "engine/core/Console.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/tween/Tweens.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(CharacterAnimation, Behaviour::StaticType()) {
  t.describe("A world-space walker with a sprite-sheet body and a shadow.");
  t.field("anim", &CharacterAnimation::anim, "The body.");
  t.field("shadow", &CharacterAnimation::shadow, "The shadow; it takes the body's alpha.");
  t.field("character", &CharacterAnimation::character, "The sprite sheet.");
  t.field("status", &CharacterAnimation::status, "The facing (CharacterAnimation.Status).");
  t.field("onFinish", &CharacterAnimation::onFinish, "Called when a move ends.");
  t.readWrite(
      "Position", [](const CharacterAnimation& c) { return c.Position(); },
      [](CharacterAnimation& c, Vector3 p) { c.SetPosition(p); }, "Where the walker stands.");
  t.readOnly("IsMoving", &CharacterAnimation::IsMoving, "A move is under way.");
  t.readWrite("Direction", &CharacterAnimation::Direction, &CharacterAnimation::SetDirection,
              "The facing as a number; writing turns the walker.");
  t.method("InitData", &CharacterAnimation::InitData, "Takes a sheet and shows its Down strip.").params("data");
  t.method(
       "CalculateStatus", +[](CharacterAnimation&, Vector3 dir) { return CharacterAnimation::CalculateStatus(dir); },
       "The facing for a direction.")
      .params("dir");
  t.method("SetStatus", &CharacterAnimation::SetStatus, "Turns the walker.").params("val");
  t.method(
       "MoveTo", +[](CharacterAnimation& c, Vector3 target, float speed) { c.MoveTo(target, speed); },
       "Walks straight to a point, in units per second.")
      .params("target", "speed");
  t.method(
      "Stop", +[](CharacterAnimation& c) { c.Stop(); }, "Ends the move without onFinish.");
  t.method("SetAlpha", &CharacterAnimation::SetAlpha, "Alpha of body and shadow.").params("val");
  t.method("Fade", &CharacterAnimation::Fade, "Blinks for 0.6 s.");
}

// A vector (3, 4, 0) has length 5 and gives (0.6, 0.8, 0); the test on m keeps a zero vector from
// being divided by zero.
Vector3 Normalised(Vector3 v) {
  const float m = v.magnitude();
  return m > 0 ? v / m : Vector3{};
}

Vector3 CharacterAnimation::Position() const { return transform()->localPosition(); }
void CharacterAnimation::SetPosition(Vector3 p) { transform()->setLocalPosition(p); }

void CharacterAnimation::OnCreate() {
  m_Trans = transform();
  InitData(character.get());
}

// A null sheet clears the field but leaves body and status at the last strip.
void CharacterAnimation::InitData(CharacterData* data) {
  character = data;
  if (!data) return;
  // Not SetStatus(): that returns early when the walker already faces Down, and the new sheet's
  // strip would not reach the body.
  ApplyStrip(Status::Down);
}

// Expects a direction of about unit length. x is tested before y, so a diagonal such as (0.7, 0.7)
// faces Right, and a weak one such as (0, 0.3) falls through to Down.
CharacterAnimation::Status CharacterAnimation::CalculateStatus(Vector3 dir) {
  if (dir.x > 0.5f) return Status::Right;
  if (dir.x < -0.5f) return Status::Left;
  if (dir.y > 0.5f) return Status::Up;
  return Status::Down;
}

bool CharacterAnimation::ApplyStrip(Status val) {
  CharacterData* data = character.get();
  if (!data) return false;
  UISpriteRenderAnimation* body = anim.get();
  if (!body) {
    mMissing.Warn(*this, MissingPart::BODY, "body");
    return false;
  }
  const CharacterData::Sprites& strip = data->GetSprites(static_cast<int32_t>(val));
  if (strip.empty()) return false;
  body->SetSprites(strip);
  // Set only after the body took the strip, so a failed turn keeps the old facing and SetStatus()
  // can try the same one again.
  status = val;
  return true;
}

void CharacterAnimation::SetStatus(Status val) {
  if (val == status) return;
  ApplyStrip(val);
}

bool CharacterAnimation::MoveAllowed(Vector3 target, float speed) const {
  const bool finite = std::isfinite(target.x) && std::isfinite(target.y) && std::isfinite(target.z);
  if (speed > 0 && std::isfinite(speed) && finite) return true;
  Console::Warning(GetTypeInfo()->name + " on " + gameObject()->name() +
                   ": MoveTo refused, speed above 0 and a finite target needed (speed " + std::to_string(speed) + ")");
  return false;
}

CharacterAnimation::MoveStart CharacterAnimation::BeginMove(Vector3 target, float speed) {
  if (!MoveAllowed(target, speed)) return MoveStart::Refused;
  const Vector3 p = Position();
  const float dist = std::hypot(target.x - p.x, target.y - p.y);
  if (!(dist > 0)) return MoveStart::Arrived;
  const float time = dist / speed;
  // A tiny speed passes MoveAllowed() yet can overflow the division to infinity; the call with
  // speed 0 is there to log the refusal.
  if (!std::isfinite(time)) {
    MoveAllowed(target, 0);  // so slow it would never arrive
    return MoveStart::Refused;
  }
  const Vector3 dir = Normalised({target.x - p.x, target.y - p.y, target.z});
  SetStatus(CalculateStatus(dir));
  m_MoveTarget = target;
  m_MoveSpeed = dir * speed;
  m_MoveTime = time;
  m_IsMoving = true;
  return MoveStart::Started;
}

void CharacterAnimation::MoveTo(Vector3 target, float speed) {
  if (BeginMove(target, speed) == MoveStart::Arrived) FinishMove();
}

void CharacterAnimation::UpdateFrame(float deltaTime) {
  if (!m_IsMoving) return;
  m_MoveTime -= deltaTime;
  if (m_MoveTime <= 0) {
    // Lands exactly on the target in the frame that would pass it.
    SetPosition({m_MoveTarget.x, m_MoveTarget.y, Position().z});
    // Cleared before the callback: onFinish may call MoveTo(), and clearing afterwards would
    // cancel that new move.
    m_IsMoving = false;
    FinishMove();
    return;
  }
  SetPosition(Position() + m_MoveSpeed * deltaTime);
}

void CharacterAnimation::FinishMove() { CallFinish(); }

bool CharacterAnimation::CallFinish() {
  const ObjectRef<Component> self(this);
  if (onFinish) {
    const CallerPin::Scope running = mPin.Enter(this);
    const auto callback = onFinish;  // the callback may replace the field
    callback();
  }
  return Lives(self);
}

void CharacterAnimation::Update() { UpdateFrame(Time::unscaledDeltaTime()); }

// Body and shadow are handled separately, so one missing part does not keep the other from
// changing.
void CharacterAnimation::SetAlpha(float val) {
  if (UISpriteRenderAnimation* body = anim.get())
    body->setAlpha(val);
  else
    mMissing.Warn(*this, MissingPart::BODY, "body");
  if (SpriteRenderer* s = shadow.get())
    s->color.a = val;
  else
    mMissing.Warn(*this, MissingPart::SHADOW, "shadow");
}

void CharacterAnimation::Fade() {
  UISpriteRenderAnimation* body = anim.get();
  SpriteRenderer* renderer = body ? body->FindRenderer() : nullptr;
  if (!renderer) {
    // A null renderer has two causes, no body or a body without a renderer; each has its own bit
    // and so its own warning.
    mMissing.Warn(*this, body ? MissingPart::RENDERER : MissingPart::BODY, body ? "body renderer" : "body");
    return;
  }
  if (!shadow) mMissing.Warn(*this, MissingPart::SHADOW, "shadow");
  // A blink started again starts from its beginning.
  for (TweenHandle& h : mBlink) h.Kill();
  constexpr float STEP = 0.1f;
  // Even steps fade out, odd ones in: step 0 starts at once towards alpha 0, step 5 starts at 0.5
  // s towards 1 and ends at 0.6 s.
  for (int i = 0; i < 6; ++i)
    mBlink[i] = Tweens::Fade(renderer, i % 2 ? 1.0f : 0.0f, STEP).SetDelay(STEP * static_cast<float>(i));
  // Back to the shadow's colour, so a walker inside a "trigger" area stays
  // half transparent.
  mBlink[5].OnComplete([target = ObjectRef<SpriteRenderer>(renderer), shade = shadow] {
    // The lambda holds references to both renderers instead of `this`, so it does not need the
    // walker; if either is gone, or there was no shadow, no colour is copied.
    SpriteRenderer* r = target.get();
    const SpriteRenderer* s = shade.get();
    if (r && s) r->color = s->color;
  });
}

void CharacterAnimation::OnTriggerEnter2D(Collider2D& other) {
  if (other.gameObject()->name() == "trigger") SetAlpha(0.5f);
}

void CharacterAnimation::OnTriggerExit2D(Collider2D& other) {
  if (other.gameObject()->name() == "trigger") SetAlpha(1);
}

}  // namespace skiff::shell
