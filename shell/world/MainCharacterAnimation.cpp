/*
 * Runs the player's walker in two exclusive modes: a path move to a target, started by
 * BeginMove(), and movement along a direction, started by MoveDirect(). Either sets m_IsStart, so
 * the first Update() only stamps m_LastTime and sends a step message. Later frames measure their
 * time from the last stamp, move, add to m_NextTick and send another message once it reaches Tick.
 * The step and update helpers return false when their callback destroyed the walker, which tells
 * Update() to touch nothing more.
 */
#include "shell/world/MainCharacterAnimation.h"

#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Console.h"
#include "engine/core/SceneObject.h"
#include "engine/physics2d/Collider2D.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(MainCharacterAnimation, CharacterAnimation::StaticType()) {
  t.describe("The player's own walker: logical position, wall-clock time and step messages.");
  t.field("onNextStep", &MainCharacterAnimation::onNextStep, "Step message: (from, to, time in ms, mode).");
  t.field("onStopStep", &MainCharacterAnimation::onStopStep, "Stop message: (direction, position, time in ms).");
  t.field("onEnterTrigger", &MainCharacterAnimation::onEnterTrigger, "A named trigger area was entered.");
  t.field("onExitTrigger", &MainCharacterAnimation::onExitTrigger, "A named trigger area was left.");
  t.field("onVerify", &MainCharacterAnimation::onVerify, "May the walker stand at this point.");
  t.field("onUpdate", &MainCharacterAnimation::onUpdate, "Called every frame of movement but the first.");
  t.field("Tick", &MainCharacterAnimation::Tick, "Seconds between step messages.");
  t.method("MoveDirect", &MainCharacterAnimation::MoveDirect, "Moves along a direction until stopped or refused.")
      .params("dir", "speed");
  t.method("StopDirect", &MainCharacterAnimation::StopDirect, "Ends direct movement with a stop message.");
}

// BeginMove() measures distance and direction from m_Position, so moving the transform some other
// way does not change what it computes.
void MainCharacterAnimation::SetPosition(Vector3 p) {
  m_Position = {p.x, p.y, 0};
  transform()->setLocalPosition(m_Position);
}

CharacterAnimation::MoveStart MainCharacterAnimation::BeginMove(Vector3 target, float speed) {
  if (!MoveAllowed(target, speed)) return MoveStart::Refused;
  const float dist = std::hypot(target.x - m_Position.x, target.y - m_Position.y);
  if (!(dist > 0)) return MoveStart::Arrived;
  const float time = dist / speed;
  if (!std::isfinite(time)) {
    MoveAllowed(target, 0);
    return MoveStart::Refused;
  }
  const Vector3 dir = Normalised(target - m_Position);
  SetStatus(CalculateStatus(dir));
  m_MoveTarget = target;
  m_MoveSpeed = dir * speed;
  m_MoveTime = time;
  m_IsMoving = true;
  m_IsStart = true;
  m_IsDirect = false;
  return MoveStart::Started;
}

void MainCharacterAnimation::MoveTo(Vector3 target, float speed) {
  if (BeginMove(target, speed) == MoveStart::Arrived) FinishMove();
}

void MainCharacterAnimation::MoveDirect(Vector3 dir, float speed) {
  const Vector3 v = dir * speed;
  if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
    Console::Warning("MainCharacterAnimation on " + gameObject()->name() +
                     ": MoveDirect refused, not a finite velocity");
    return;
  }
  SetStatus(CalculateStatus(dir));
  m_MoveSpeed = v;
  m_IsDirect = true;
  m_IsStart = true;
  m_IsMoving = false;
}

void MainCharacterAnimation::StopDirect() {
  if (!m_IsDirect) return;
  // Cleared before the message, so an onStopStep that calls MoveDirect() again is not undone.
  m_IsDirect = false;
  StopStep();
}

// Unlike StopDirect(), this sends the stop message even when nothing was moving.
void MainCharacterAnimation::Stop() {
  m_IsMoving = false;
  StopStep();
}

float MainCharacterAnimation::Elapsed() {
  const int64_t now = Clock::Now();
  const int64_t gap = now - m_LastTime;
  m_LastTime = now;
  // Milliseconds to seconds: a gap of 16 gives 0.016. A clock that was set back gives 0, so no
  // step runs backwards.
  return gap > 0 ? static_cast<float>(gap) * 0.001f : 0.0f;
}

bool MainCharacterAnimation::PathStep() {
  if (!m_IsMoving) return true;
  const Vector3 p = Position();
  const float ahead = Tick + 0.5f;
  // Announces a point beyond the next message: with Tick at 0.2 it lies 0.7 s ahead, or 2.1 units
  // at speed 3. When the move ends sooner than that, the target itself is sent, so the announced
  // point does not overshoot it.
  const Vector3 to = m_MoveTime > ahead ? p + m_MoveSpeed * ahead : m_MoveTarget;
  // Reset even without a listener, or each later frame would count as due.
  m_NextTick = 0;
  if (!onNextStep) return true;
  const ObjectRef<Component> self(this);
  {
    const CallerPin::Scope running = mPin.Enter(this);
    const auto callback = onNextStep;
    callback(p, to, static_cast<double>(m_LastTime), MODE_PATH);
  }
  return Lives(self);
}

bool MainCharacterAnimation::DirectStep() {
  if (!m_IsDirect) return true;
  const Vector3 p = Position();
  m_NextTick = 0;
  if (!onNextStep) return true;
  const ObjectRef<Component> self(this);
  {
    const CallerPin::Scope running = mPin.Enter(this);
    const auto callback = onNextStep;
    // Direct movement has no known end, so the current point goes out as both from and to.
    callback(p, p, static_cast<double>(m_LastTime), MODE_DIRECT);
  }
  return Lives(self);
}

bool MainCharacterAnimation::StopStep() {
  m_NextTick = 0;
  if (!onStopStep) return true;
  const ObjectRef<Component> self(this);
  {
    const CallerPin::Scope running = mPin.Enter(this);
    const auto callback = onStopStep;
    // Reads the clock afresh, as a stop may come outside Update(), when m_LastTime is that of an
    // earlier frame.
    callback(Direction(), Position(), static_cast<double>(Clock::Now()));
  }
  return Lives(self);
}

bool MainCharacterAnimation::CallUpdate() {
  if (!onUpdate) return true;
  const ObjectRef<Component> self(this);
  {
    const CallerPin::Scope running = mPin.Enter(this);
    const auto callback = onUpdate;
    callback();
  }
  return Lives(self);
}

// Both probe points must pass; the second is asked only after the first.
bool MainCharacterAnimation::Accepted(Vector3 p, bool& alive) {
  alive = true;
  if (!onVerify) return false;  // nothing may say yes: refused
  const ObjectRef<Component> self(this);
  const CallerPin::Scope running = mPin.Enter(this);
  const auto verify = onVerify;
  const bool first = verify(p);
  alive = Lives(self);
  // The second probe is not asked of a destroyed walker; on a refusal, `alive` lets Update() tell
  // a plain no from a destroyed walker.
  if (!first || !alive) return false;
  const bool second = verify(p + m_Offset);
  alive = Lives(self);
  return second;
}

void MainCharacterAnimation::Update() {
  if (m_IsMoving) {
    if (m_IsStart) {
      m_IsStart = false;
      m_LastTime = Clock::Now();
      PathStep();
      return;
    }
    const float dt = Elapsed();
    const ObjectRef<Component> self(this);
    UpdateFrame(dt);  // onFinish may start the next segment, stop, or destroy
    if (!Lives(self)) return;
    m_NextTick += dt;
    // After an arrival with no new move begun, PathStep() sends nothing and returns true, so
    // onUpdate still comes for that frame.
    if (m_NextTick >= Tick && !PathStep()) return;
    CallUpdate();
    return;
  }
  if (!m_IsDirect) return;
  if (m_IsStart) {
    m_IsStart = false;
    m_LastTime = Clock::Now();
    DirectStep();
    return;
  }
  const float dt = Elapsed();
  const Vector3 p = Position() + m_MoveSpeed * dt;
  bool alive = true;
  if (Accepted(p, alive)) {
    SetPosition(p);
  } else {
    if (!alive) return;
    // onVerify may itself have called StopDirect(), which already sent the stop message; the test
    // prevents a second one.
    if (m_IsDirect) {
      m_IsDirect = false;
      if (!StopStep()) return;
    }
  }
  m_NextTick += dt;
  if (m_NextTick >= Tick && !DirectStep()) return;
  CallUpdate();
}

// "door_12_x" gives "door" and "12"; what follows a second underscore is dropped. A name without
// an underscore gives false.
bool MainCharacterAnimation::SplitTriggerName(const std::string& name, std::string& first, std::string& second) {
  const size_t cut = name.find('_');
  if (cut == std::string::npos) return false;
  first = name.substr(0, cut);
  const size_t next = name.find('_', cut + 1);
  second = name.substr(cut + 1, next == std::string::npos ? std::string::npos : next - cut - 1);
  return true;
}

void MainCharacterAnimation::Report(const std::function<void(std::string, std::string)>& to, Collider2D& other) {
  std::string first, second;
  // Names without an underscore end here, so an area called "trigger" changes the alpha but is not
  // reported.
  if (!to || !SplitTriggerName(other.gameObject()->name(), first, second)) return;
  const CallerPin::Scope running = mPin.Enter(this);
  // `to` refers to the member field, which the callback may replace; the copy keeps the running
  // function alive.
  const auto callback = to;
  callback(std::move(first), std::move(second));
}

void MainCharacterAnimation::OnTriggerEnter2D(Collider2D& other) {
  const ObjectRef<Component> self(this);
  CharacterAnimation::OnTriggerEnter2D(other);
  if (Lives(self)) Report(onEnterTrigger, other);
}

void MainCharacterAnimation::OnTriggerExit2D(Collider2D& other) {
  const ObjectRef<Component> self(this);
  CharacterAnimation::OnTriggerExit2D(other);
  if (Lives(self)) Report(onExitTrigger, other);
}

}  // namespace skiff::shell
