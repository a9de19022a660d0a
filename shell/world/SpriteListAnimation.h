#pragma once
// The frame clock shared by the two sprite-list animations: an array of
// sprites shown one after another at a fixed rate, on a picture the
// subclass owns.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/core/Component.h"
#include "shell/world/CallerPin.h"

namespace skiff::shell {

class SpriteListAnimation : public Behaviour {
 public:
  using Sprites = std::vector<ObjectRef<Sprite>>;

  // Called with the own scene object when a pass that does not loop ends.
  std::function<void(SceneObject*)> onComplete;

  const Sprites& sprites() const { return m_Sprites; }
  // Writing the array shows its first frame (RebuildSprite).
  void setSprites(Sprites sprites);
  int32_t fps() const { return m_FPS; }
  void setFps(int32_t fps);

  bool m_IsPlay = true;
  bool m_IsLoop = true;
  bool m_IsSnap = true;
  bool m_IsDestroyOnFinish = false;

  virtual void Play() = 0;
  void Stop() { m_IsPlay = false; }
  void SetSprites(Sprites sprites);
  // Finds the picture if none is cached; shows frame 0 when there is one.
  void RebuildSprite();
  void RebuildData();
  void RebuildAll();

  void OnStart() override;
  void Update() override;

 protected:
  // Whether the clock runs at all (the sprite array as the variant wants it).
  virtual bool HasFrames() const = 0;
  virtual void LookUp() = 0;
  virtual void ChangeFrame(int32_t index) = 0;

  Sprites m_Sprites;
  bool mHasSprites = false;  // an array was given, possibly empty
  int32_t m_FPS = 8;
  float m_DeltaTime = 0;
  float m_FStep = 0;
  int32_t m_Index = 0;
  // A missing picture, said once; quiet before the start hook, since a
  // template may set the frames before it adds the picture.
  void WarnMissing(MissingPart::Part part, const char* what);

 private:
  MissingPart mMissing;
  bool mLive = false;  // the start hook ran

  // A pass that does not loop ended.
  void Complete();
  CallerPin mPin;
};

// The script members the two variants share, on each of them.
template <class T>
void DescribeSpriteList(TypeBuilder<T>& t) {
  t.property(
      "sprites", [](const T& a) { return a.sprites(); },
      [](T& a, const SpriteListAnimation::Sprites& s) { a.setSprites(s); },
      "The frames in playing order; writing shows the first.");
  t.property(
      "fps", [](const T& a) { return a.fps(); }, [](T& a, int32_t v) { a.setFps(v); }, "Frames per second.");
  t.field("isPlay", static_cast<bool T::*>(&T::m_IsPlay), "Playing.");
  t.field("isLoop", static_cast<bool T::*>(&T::m_IsLoop), "Starts again after the last frame.");
  t.field("isSnap", static_cast<bool T::*>(&T::m_IsSnap), "Sizes the picture to each frame's native size.");
  t.field("isDestroyOnFinish", static_cast<bool T::*>(&T::m_IsDestroyOnFinish),
          "Destroys the object when a pass that does not loop ends.");
  t.field("onComplete", static_cast<std::function<void(SceneObject*)> T::*>(&T::onComplete),
          "Called with the own object when a pass that does not loop ends.");
  t.method(
      "Play", +[](T& a) { a.Play(); }, "Plays on.");
  t.method(
      "Stop", +[](T& a) { a.Stop(); }, "Stops; the current frame stays shown.");
  t.method(
       "SetSprites", +[](T& a, SpriteListAnimation::Sprites s) { a.SetSprites(std::move(s)); },
       "Takes a new array of frames and shows its first.")
      .params("sprites");
  t.method(
      "RebuildSprite", +[](T& a) { a.RebuildSprite(); }, "Shows frame 0 of the array.");
  t.method(
      "RebuildData", +[](T& a) { a.RebuildData(); }, "Works out the seconds per frame again.");
  t.method(
      "RebuildAll", +[](T& a) { a.RebuildAll(); }, "RebuildData, then RebuildSprite.");
}

}  // namespace skiff::shell
