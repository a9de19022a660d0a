#pragma once
#include <cstdint>
#include <functional>

#include "engine/assets/Texture.h"
#include "engine/core/Component.h"
#include "engine/ui/RawImage.h"
#include "shell/world/CallerPin.h"

namespace skiff::shell {

// Shows a sprite sheet of hCount x vCount cells through the raw image of
// its object and steps its UV rectangle along the row `dir` (row 0 at the
// bottom). Counts or a rate below 1 keep it still and unsized.
class UIImageAnimation : public Behaviour {
  SKIFF_OBJECT(UIImageAnimation)
 public:
  // Called when playing stops at the end of the last pass.
  std::function<void()> onComplete;
  int32_t m_Loop = -1;  // passes still to play; -1 forever
  bool m_IsPlay = true;

  ObjectRef<Texture> texture() const { return m_Texture; }
  void setTexture(ObjectRef<Texture> t);
  int32_t hCount() const { return m_HCount; }
  void setHCount(int32_t v);
  int32_t vCount() const { return m_VCount; }
  void setVCount(int32_t v);
  int32_t fps() const { return m_FPS; }
  void setFps(int32_t v);
  int32_t dir() const { return m_Direction; }
  void setDir(int32_t v);
  Rect uvRect() const { return m_UVRect; }

  void Play();
  void Stop() { m_IsPlay = false; }
  void RebuildData();
  void RebuildRect();
  void RebuildTexture();
  void RebuildAll();

  void OnStart() override;
  void Update() override;

 protected:
  void ChangeFrame(int32_t index);
  RawImage* LookUp();

  ObjectRef<Texture> m_Texture;
  int32_t m_HCount = 1;
  int32_t m_VCount = 1;
  int32_t m_FPS = 8;
  int32_t m_Direction = 0;
  float m_DeltaTime = 0;
  float m_HStep = 0;
  float m_VStep = 0;
  float m_FStep = 0;
  int32_t m_Index = 0;
  ObjectRef<RawImage> m_Image;
  Rect m_UVRect;

 private:
  bool Counted() const { return m_HCount >= 1 && m_VCount >= 1; }
  void Apply();
  MissingPart mMissing;
  CallerPin mPin;
  bool mLive = false;  // the start hook ran: missing parts are worth a warning
};

}  // namespace skiff::shell
