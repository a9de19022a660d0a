/*
 * Looks up the UI root and its layers once, then reshapes the layers by changing their offsets.
 * Initialize has to run first: it records the size and scale that the other steps work from and
 * adapts wide screens itself. Adjust is a separate step for tall screens, run on request. Both
 * adaptations place a frame under the root, inset the layers and correct the recorded size, so
 * ScreenSize describes the area left for the UI.
 */
#include "shell/screen/LayerManager.h"

#include "engine/core/Resources.h"
#include "engine/ui/CanvasScaler.h"
#include "shell/util/Util.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(LayerManager, Manager::StaticType()) {
  t.describe("Finds the UI root and its layers and adapts them to the screen's shape.");
  t.constant("DesignWidth", LayerManager::DesignWidth, "The width the UI is designed for.");
  t.constant("DesignHeight", LayerManager::DesignHeight, "The height the UI is designed for.");
  t.constant("MarginInset", LayerManager::MarginInset, "The top and bottom margin Adjust adds.");
  t.method("Adjust", &LayerManager::Adjust, "Adds the top and bottom margin when the UI is taller than `pixel` units.")
      .params("pixel");
  t.readOnly("ScreenSize", &LayerManager::ScreenSize, "The UI root's size.");
  t.readOnly("ScreenScale", &LayerManager::ScreenScale, "The UI root's scale.");
  t.readOnly("Native", &LayerManager::Native, "The layer for objects outside the UI.");
  t.readOnly("UIRoot", &LayerManager::UIRoot, "The UI root.");
  t.readOnly("UIBackground", &LayerManager::UIBackground, "The background layer.");
  t.readOnly("UIModule", &LayerManager::UIModule, "The module layer.");
  t.readOnly("UIWindow", &LayerManager::UIWindow, "The window layer.");
  t.readOnly("UIPopup", &LayerManager::UIPopup, "The popup layer.");
  t.readOnly("UIEffect", &LayerManager::UIEffect, "The effect layer.");
  t.readOnly("Adjustor", &LayerManager::Adjustor, "The frame placed by the wide-screen adaptation, or nil.");
}

// Without an object tagged "UIRoot" it logs and stops, leaving the references unset; Adjust then
// does nothing.
void LayerManager::Initialize() {
  Manager::Initialize();
  SceneObject* root = SceneObject::FindWithTag("UIRoot");
  if (!root) {
    Util::LogError("UIRoot is null!!");
    return;
  }
  mUIRoot = root->transform();
  if (auto* rt = root->rectTransform()) mScreenSize = rt->rect().size();
  mScreenScale = root->transform()->localScale();
  Transform* t = root->transform();
  mUIBackground = t->Find("UIBackground");
  mUIModule = t->Find("UIModule");
  mUIWindow = t->Find("UIWindow");
  mUIPopup = t->Find("UIPopup");
  mUIEffect = t->Find("UIEffect");
  mNative = SceneObject::Create("Native")->transform();
  // A 9:16 screen (0.5625) keeps the design shape.
  if (mScreenSize.y > 0 && mScreenSize.x / mScreenSize.y > 0.57f) AdaptWideScreen();
}

SceneObject* LayerManager::PlaceFrame(const char* templateName) {
  SceneObject* frame = Util::AddChild(UIRoot(), Resources::Load(templateName));
  // Holds the latest frame only; a later placement replaces the reference, and the earlier frame
  // is not destroyed here.
  mAdjustor = frame;
  return frame;
}

// Offsets are set, not added, so a later call replaces the insets of an earlier one. The maximum
// corner takes negative values to move inwards.
void LayerManager::InsetLayers(Vector2 offsetMin, Vector2 offsetMax) {
  for (auto* layer : {UIBackground(), UIModule(), UIWindow(), UIPopup(), UIEffect()}) {
    auto* rt = dynamic_cast<RectTransform*>(layer);
    // Passes over a layer that was not found as well as one without a RectTransform, since the
    // cast gives null for both.
    if (!rt) continue;
    rt->setOffsetMin(offsetMin);
    rt->setOffsetMax(offsetMax);
  }
}

void LayerManager::AdaptWideScreen() {
  PlaceFrame("WideView");
  if (auto* scaler = UIRoot()->gameObject()->GetComponent<CanvasScaler>()) scaler->setMatchWidthOrHeight(1);
  // Worked example for a root of 720 x 960: a = 960 / 1280 = 0.75, the width in design units is
  // 720 / 0.75 = 960, and b = (960 - 720) / 2 = 120 on each side.
  const float a = mScreenSize.y / DesignHeight;
  const float b = (mScreenSize.x / a - DesignWidth) * 0.5f;
  InsetLayers({b, 0}, {-b, 0});
  // Both lines must follow the computation of a and b, which use the old size. In the example the
  // size becomes 720 x 1280 and the scale is multiplied by 0.75.
  mScreenSize = {DesignWidth, mScreenSize.y / a};
  mScreenScale = mScreenScale * a;
}

void LayerManager::Adjust(float pixel) {
  if (!UIRoot() || pixel >= mScreenSize.y) return;
  PlaceFrame("AdjustView");
  InsetLayers({0, MarginInset}, {0, -MarginInset});
  // The margin is lost at both ends: a height of 1560 with `pixel` at 1400 becomes 1560 - 116 =
  // 1444.
  mScreenSize.y -= 2 * MarginInset;
}

}  // namespace skiff::shell
