#pragma once
#include <memory>

#include "engine/assets/Material.h"
#include "engine/core/Component.h"
#include "engine/ui/Image.h"

namespace skiff::shell {

// A full-screen dimming image with a rectangular hole, to guide the
// player's eye. The hole is set in UI units from the screen centre and can
// shrink onto it from the whole screen in ANIM_TIME seconds. The image gets
// its own copy of "Shaders/MaskHollow.mat", freed with this component.
class UIHollowMask : public Behaviour {
  SKIFF_OBJECT(UIHollowMask)
 public:
  static constexpr float ANIM_TIME = 0.15f;
  static constexpr const char* MATERIAL = "Shaders/MaskHollow.mat";

  // pivot 1 measures y from the top edge, -1 from the bottom one, 0 from the centre.
  void Set(float x, float y, float w, float h, float pivot);
  // The same for a rect transform's position (in the image's parent) and size.
  void Set(RectTransform* trans, float pivot);
  void Play();

  void OnStart() override;
  void Update() override;

  Material* material() const { return mMaterial.get(); }
  Rect rect() const { return mRect; }

 protected:
  // The UI screen's size: the layer manager's.
  virtual Vector2 SceneSize() const;

 private:
  bool Setup();
  void Apply(float x, float y, float w, float h);

  bool mIsStart = false;
  ObjectRef<Image> mImage;
  Vector2 mSceneSize;
  Rect mRect;
  float mTime = 0;
  Vector4 mSpeed;
  std::unique_ptr<Material> mMaterial;
};

}  // namespace skiff::shell
