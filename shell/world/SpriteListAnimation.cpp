#include "shell/world/SpriteListAnimation.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace skiff::shell {

void SpriteListAnimation::setSprites(Sprites sprites) {
  m_Sprites = std::move(sprites);
  mHasSprites = true;
  RebuildSprite();
}

void SpriteListAnimation::setFps(int32_t fps) {
  m_FPS = fps;
  RebuildData();
}

void SpriteListAnimation::SetSprites(Sprites sprites) {
  m_Sprites = std::move(sprites);
  mHasSprites = true;
  RebuildData();
  RebuildSprite();
}

void SpriteListAnimation::RebuildSprite() {
  LookUp();
  if (!m_Sprites.empty()) ChangeFrame(0);
}

// Below 1 frame per second nothing plays (the clock tests m_FPS), and the
// step stays finite.
void SpriteListAnimation::RebuildData() { m_FStep = m_FPS >= 1 ? 1.0f / static_cast<float>(m_FPS) : 0.0f; }

void SpriteListAnimation::RebuildAll() {
  RebuildData();
  RebuildSprite();
}

void SpriteListAnimation::OnStart() {
  mLive = true;
  RebuildAll();
}

void SpriteListAnimation::WarnMissing(MissingPart::Part part, const char* what) {
  if (mLive) mMissing.Warn(*this, part, what);
}

void SpriteListAnimation::Update() {
  if (!HasFrames() || m_FPS < 1 || !m_IsPlay) return;
  m_DeltaTime += Time::deltaTime();
  if (m_DeltaTime < m_FStep) return;
  // One frame per display frame at most; the surplus carries over.
  m_DeltaTime -= m_FStep;
  ++m_Index;
  const auto count = static_cast<int32_t>(m_Sprites.size());
  if (m_Index < count) {
    ChangeFrame(m_Index);
    return;
  }
  m_IsPlay = m_IsLoop;
  m_Index = 0;
  if (m_IsLoop) {
    if (count > 0) ChangeFrame(0);
    return;
  }
  Complete();
}

void SpriteListAnimation::Complete() {
  const ObjectRef<Component> self(this);
  SceneObject* owner = gameObject();
  if (onComplete) {
    const CallerPin::Scope running = mPin.Enter(this);
    // A copy: the callback may replace or clear the field it runs from.
    const auto callback = onComplete;
    callback(owner);
  }
  if (!Lives(self)) return;
  if (m_IsDestroyOnFinish) Destroy(owner);
}

}  // namespace skiff::shell
