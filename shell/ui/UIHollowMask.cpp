/*
 * Drives a material whose four floats describe a rectangular hole as fractions of the UI screen.
 * Every public entry goes through Setup, which prepares the image and material once. Set stores
 * the rectangle and applies it at once; Play needs a stored rectangle and enables the component,
 * so that Update shrinks the hole until it disables itself again.
 */
#include "shell/ui/UIHollowMask.h"

#include "engine/core/Console.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "shell/assets/AssetManager.h"
#include "shell/core/AppFacade.h"
#include "shell/screen/LayerManager.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(UIHollowMask, Behaviour::StaticType()) {
  t.describe("A full-screen dimming image with a rectangular hole that can shrink onto its target.");
  t.constant("ANIM_TIME", UIHollowMask::ANIM_TIME, "Seconds the hole takes to shrink onto its target.");
  t.method("Set", static_cast<void (UIHollowMask::*)(float, float, float, float, float)>(&UIHollowMask::Set),
           "Sets the hole (UI units from the screen centre) and shows it at once; pivot 1 measures y from the top "
           "edge, -1 from the bottom one.")
      .params("x", "y", "w", "h", "pivot");
  t.method("Set", static_cast<void (UIHollowMask::*)(RectTransform*, float)>(&UIHollowMask::Set),
           "Sets the hole over a rect transform's position and size.")
      .params("trans", "pivot");
  t.method("Play", &UIHollowMask::Play, "Shrinks the hole from the whole screen onto the set rectangle.");
}

// Does its work once, whichever of OnStart, Set or Play comes first. A failure leaves mIsStart
// false, so the next call tries again.
bool UIHollowMask::Setup() {
  if (mIsStart) return true;
  mImage = gameObject()->GetComponent<Image>();
  AppFacade* app = AppFacade::Instance();
  AssetManager* assets = app->GetManager<AssetManager>();
  mSceneSize = SceneSize();
  // Fractions of a zero screen would be infinities: nothing is applied.
  if (!(mSceneSize.x > 0) || !(mSceneSize.y > 0)) {
    Console::Error("UIHollowMask: the UI screen size is 0");
    return false;
  }
  const Material* shared = assets ? assets->LoadMaterial(MATERIAL) : nullptr;
  if (!shared || !mImage) {
    Console::Error(std::string("UIHollowMask: ") +
                   (!mImage ? "no image on " + gameObject()->name() : "no material " + std::string(MATERIAL)));
    return false;
  }
  // The hole is written into this copy, since floats set on the shared material would show on its
  // other users.
  mMaterial = std::make_unique<Material>();
  mMaterial->setName(shared->name());
  mMaterial->shader = shared->shader;
  for (const auto& [key, value] : shared->floats()) mMaterial->SetFloat(key, value);
  for (const auto& [key, texture] : shared->textures()) mMaterial->SetTexture(key, texture.get());
  mImage->material = mMaterial.get();
  mIsStart = true;
  // Update has nothing to do until Play enables the component.
  setEnabled(false);
  return true;
}

Vector2 UIHollowMask::SceneSize() const {
  const LayerManager* layers = AppFacade::Instance()->GetManager<LayerManager>();
  return layers ? layers->ScreenSize() : Vector2{};
}

void UIHollowMask::OnStart() { Setup(); }

// Turns a centre and full size in UI units into fractions, the size as half extents. With W =
// 1000, x = 100 and w = 200 give _centerX 0.6 and _sizeX 0.1.
void UIHollowMask::Apply(float x, float y, float w, float h) {
  if (!mMaterial) return;
  const float W = mSceneSize.x, H = mSceneSize.y;
  mMaterial->SetFloat("_centerX", (W / 2 + x) / W);
  mMaterial->SetFloat("_centerY", (H / 2 + y) / H);
  mMaterial->SetFloat("_sizeX", w / 2 / W);
  mMaterial->SetFloat("_sizeY", h / 2 / H);
}

void UIHollowMask::Set(float x, float y, float w, float h, float pivot) {
  if (!Setup()) return;
  // With a screen height of 600, pivot 1 and y = -50 give 250, which is 50 below the top edge.
  if (pivot != 0) y = pivot * mSceneSize.y / 2 + y;
  // x and y hold the hole's centre here, not a corner.
  mRect = {x, y, w, h};
  Apply(x, y, w, h);
}

void UIHollowMask::Set(RectTransform* trans, float pivot) {
  if (!trans) {
    Console::Error("UIHollowMask.Set: no target");
    return;
  }
  Vector3 p = trans->position();
  if (const Transform* parent = transform()->parent()) p = parent->InverseTransformPoint(p);
  const Vector2 size = trans->sizeDelta();
  Set(p.x, p.y, size.x, size.y, pivot);
}

void UIHollowMask::Play() {
  if (!Setup()) return;
  // Without a rectangle of some area there is nothing to shrink onto; a running animation stops
  // too.
  if (mRect.width == 0 || mRect.height == 0) {
    setEnabled(false);
    return;
  }
  const float W = mSceneSize.x, H = mSceneSize.y;
  Apply(0, 0, W, H);
  // Change per second of centre x, centre y, width and height. With W = 1000, a hole at x = 150 of
  // width 400 gives 1000 and 4000; after 0.075 s the centre is at 75 and the width 700.
  mSpeed = {mRect.x / ANIM_TIME, mRect.y / ANIM_TIME, (W - mRect.width) / ANIM_TIME, (H - mRect.height) / ANIM_TIME};
  mTime = 0;
  setEnabled(true);
}

void UIHollowMask::Update() {
  if (!mIsStart) return;
  mTime += Time::deltaTime();
  if (mTime >= ANIM_TIME) {
    // The last frame lands on the rectangle itself, not on a rounded product.
    mTime = ANIM_TIME;
    setEnabled(false);
    Apply(mRect.x, mRect.y, mRect.width, mRect.height);
    return;
  }
  const float W = mSceneSize.x, H = mSceneSize.y, t = mTime;
  Apply(mSpeed.x * t, mSpeed.y * t, W - t * mSpeed.z, H - t * mSpeed.w);
}

}  // namespace skiff::shell
