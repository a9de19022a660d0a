/*
 * Plays one row of a sprite sheet by sliding a UV window over it, one column at a time. The
 * setters store a value and rebuild what depends on it. RebuildAll must keep its order, since
 * RebuildRect uses the steps that RebuildData works out. Update gathers frame time, moves the
 * window and counts passes, while Apply copies the shared m_UVRect to the raw image.
 */
#include "shell/world/UIImageAnimation.h"

#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(UIImageAnimation, Behaviour::StaticType()) {
  t.describe("Steps a raw image's UV rectangle across one row of a sprite sheet.");
  t.property("texture", &UIImageAnimation::texture, &UIImageAnimation::setTexture,
             "The sprite sheet; writing calls RebuildTexture.");
  t.property("hCount", &UIImageAnimation::hCount, &UIImageAnimation::setHCount,
             "Columns: frames of one pass; writing calls RebuildAll.");
  t.property("vCount", &UIImageAnimation::vCount, &UIImageAnimation::setVCount,
             "Rows of the sheet; writing calls RebuildAll.");
  t.property("fps", &UIImageAnimation::fps, &UIImageAnimation::setFps, "Frames per second; writing calls RebuildData.");
  t.property("dir", &UIImageAnimation::dir, &UIImageAnimation::setDir,
             "The row that plays (0 at the bottom); writing calls RebuildRect.");
  t.field("times", &UIImageAnimation::m_Loop, "Passes still to play; -1 forever.");
  t.field("isPlay", &UIImageAnimation::m_IsPlay, "Playing.");
  t.field("onComplete", &UIImageAnimation::onComplete, "Called when playing stops after the last pass.");
  t.method("Play", &UIImageAnimation::Play, "Plays from column 0.");
  t.method("Stop", &UIImageAnimation::Stop, "Stops.");
  t.method("RebuildData", &UIImageAnimation::RebuildData, "Works out the cell size and the frame time.");
  t.method("RebuildRect", &UIImageAnimation::RebuildRect, "Shows column 0 of the row `dir`.");
  t.method("RebuildTexture", &UIImageAnimation::RebuildTexture,
           "Gives the raw image the sheet and sizes it to one cell.");
  t.method("RebuildAll", &UIImageAnimation::RebuildAll, "RebuildData, RebuildRect, RebuildTexture.");
}

void UIImageAnimation::setTexture(ObjectRef<Texture> t) {
  m_Texture = t;
  RebuildTexture();
}
void UIImageAnimation::setHCount(int32_t v) {
  m_HCount = v;
  RebuildAll();
}
void UIImageAnimation::setVCount(int32_t v) {
  m_VCount = v;
  RebuildAll();
}
void UIImageAnimation::setFps(int32_t v) {
  // The column and the time gathered so far are kept, so the rate can change in the middle of a
  // pass.
  m_FPS = v;
  RebuildData();
}
void UIImageAnimation::setDir(int32_t v) {
  m_Direction = v;
  RebuildRect();
}

// The pass count is not refilled. After a finished run m_Loop is 0, and Play then gives a single
// pass, so set the count first for more.
void UIImageAnimation::Play() {
  m_IsPlay = true;
  m_Index = 0;
}

// A count or rate below 1 leaves its step at 0 (and the clock still).
void UIImageAnimation::RebuildData() {
  // Four columns give a step of 0.25 of the sheet's width, and 8 frames per second give 0.125 s a
  // frame.
  m_HStep = m_HCount >= 1 ? 1.0f / static_cast<float>(m_HCount) : 0.0f;
  m_VStep = m_VCount >= 1 ? 1.0f / static_cast<float>(m_VCount) : 0.0f;
  m_FStep = m_FPS >= 1 ? 1.0f / static_cast<float>(m_FPS) : 0.0f;
}

RawImage* UIImageAnimation::LookUp() {
  if (!m_Image) {
    m_Image = GetComponent<RawImage>();
    // The window starts from the image's own rectangle, taken once when the image is first found.
    if (RawImage* image = m_Image.get()) m_UVRect = image->uvRect;
  }
  RawImage* image = m_Image.get();
  // Setters may run before the start hook, when a missing image is not yet worth a warning.
  if (!image && mLive) mMissing.Warn(*this, MissingPart::IMAGE, "RawImage");
  return image;
}

void UIImageAnimation::Apply() {
  if (RawImage* image = m_Image.get()) image->uvRect = m_UVRect;
}

void UIImageAnimation::RebuildRect() {
  LookUp();
  m_Index = 0;
  m_DeltaTime = 0;
  // On a sheet of 4 by 2 cells with `dir` 1, the window is 0.25 wide and 0.5 high, at x 0 and y
  // 0.5.
  m_UVRect.width = m_HStep;
  m_UVRect.height = m_VStep;
  m_UVRect.x = m_HStep * static_cast<float>(m_Index);
  m_UVRect.y = m_VStep * static_cast<float>(m_Direction);
  Apply();
}

void UIImageAnimation::RebuildTexture() {
  RawImage* image = LookUp();
  if (!image) return;
  image->texture = m_Texture;
  const Texture* sheet = m_Texture.get();
  if (!sheet) return;
  // Guards the integer divisions below against a count of 0. A 512 by 256 sheet of 4 by 2 cells
  // sizes the image to 128 by 128.
  if (Counted()) {
    if (RectTransform* rt = image->rectTransform())
      rt->setSizeDelta({static_cast<float>(sheet->width() / m_HCount), static_cast<float>(sheet->height() / m_VCount)});
  }
  m_Index = 0;
  ChangeFrame(0);
}

void UIImageAnimation::RebuildAll() {
  RebuildData();
  RebuildRect();
  RebuildTexture();
}

void UIImageAnimation::OnStart() {
  mLive = true;
  RebuildAll();
}

void UIImageAnimation::ChangeFrame(int32_t index) {
  m_UVRect.x = static_cast<float>(index) * m_HStep;
  Apply();
}

void UIImageAnimation::Update() {
  if (!m_Texture || m_FPS < 1 || !Counted() || !m_IsPlay) return;
  m_DeltaTime += Time::deltaTime();
  if (m_DeltaTime < m_FStep) return;
  // One column at most per Update, with the rest of the time kept. At 0.125 s a frame, a gathered
  // 0.3 s moves one column and leaves 0.175 s, so the next Update moves again.
  m_DeltaTime -= m_FStep;
  ++m_Index;
  if (m_Index < m_HCount) {
    ChangeFrame(m_Index);
    return;
  }
  // A count of 2 drops to 1 and replays, then drops to 0 and stops. -1 is never lowered, so it
  // never reaches 0.
  if (m_Loop > 0) --m_Loop;
  if (m_Loop != 0) {
    m_Index = 0;
    ChangeFrame(0);
    return;
  }
  // Cleared before the callback so that a Play made inside it holds. The window stays on the last
  // column.
  m_IsPlay = false;
  if (!onComplete) return;
  const CallerPin::Scope running = mPin.Enter(this);
  const auto callback = onComplete;  // the callback may replace the field
  callback();
}

}  // namespace skiff::shell
