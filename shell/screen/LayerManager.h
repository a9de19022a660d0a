#pragma once
#include "engine/core/Math.h"
#include "engine/core/RectTransform.h"
#include "shell/core/Manager.h"

namespace skiff::shell {

// Finds the UI root and its five layers, records the UI's size and scale
// and adapts the layers to wide screens and, when asked, to tall ones.
class LayerManager : public Manager {
  SKIFF_OBJECT(LayerManager)
 public:
  static constexpr float DesignWidth = 720;
  static constexpr float DesignHeight = 1280;
  static constexpr float MarginInset = 58;

  void Initialize() override;
  // Adds the top and bottom margin when the UI is taller than `pixel` units.
  void Adjust(float pixel);

  Vector2 ScreenSize() const { return mScreenSize; }
  Vector3 ScreenScale() const { return mScreenScale; }
  Transform* Native() const { return mNative.get(); }
  Transform* UIRoot() const { return mUIRoot.get(); }
  Transform* UIBackground() const { return mUIBackground.get(); }
  Transform* UIModule() const { return mUIModule.get(); }
  Transform* UIWindow() const { return mUIWindow.get(); }
  Transform* UIPopup() const { return mUIPopup.get(); }
  Transform* UIEffect() const { return mUIEffect.get(); }
  SceneObject* Adjustor() const { return mAdjustor.get(); }

 private:
  void AdaptWideScreen();
  void InsetLayers(Vector2 offsetMin, Vector2 offsetMax);
  SceneObject* PlaceFrame(const char* templateName);

  ObjectRef<Transform> mUIRoot, mUIBackground, mUIModule, mUIWindow, mUIPopup, mUIEffect, mNative;
  Vector2 mScreenSize;
  Vector3 mScreenScale;
  ObjectRef<SceneObject> mAdjustor;
};

}  // namespace skiff::shell
