#pragma once
// An overlay canvas (canvas units are screen pixels) with a real Lua state,
// and images showing opaque textures the pixel-mask components edit.
#include <memory>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/core/RectTransform.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "shell/app/ShellTypes.h"
#include "shell/core/AppFacade.h"
#include "tests/engine/lua/LuaFixture.h"

namespace skiff::shell::test {

class PixelMaskTest : public skiff::test::LuaTest {
 protected:
  void RegisterTypes() override { RegisterShell(); }
  void SetUp() override {
    LuaTest::SetUp();
    mCanvas = SceneObject::Create("Canvas", nullptr, true);
    mCanvas->AddComponent<Canvas>();
    mCanvas->AddComponent<GraphicRaycaster>();
  }
  void TearDown() override {
    LuaTest::TearDown();
    mSprites.clear();
    mTextures.clear();
    AppFacade::Instance()->Reset();
  }

  // A w x h texture of one colour (opaque white unless given).
  Texture* MakeTexture(int w, int h, Color c = {1, 1, 1, 1}) {
    mTextures.push_back(std::make_unique<Texture>(w, h));
    Texture* t = mTextures.back().get();
    t->setName("cover");
    t->SetPixels(std::vector<Color>(static_cast<size_t>(w) * static_cast<size_t>(h), c));
    return t;
  }
  Sprite* MakeSprite(Texture* t, Rect r = {}) {
    mSprites.push_back(std::make_unique<Sprite>(t, r));
    mSprites.back()->setName("cover");
    return mSprites.back().get();
  }
  // An image of `size` canvas units centred at `centre` showing `sprite`.
  Image* MakeImage(const std::string& name, Vector2 size, Sprite* sprite, Vector2 centre = {400, 300}) {
    SceneObject* o = SceneObject::Create(name, mCanvas->transform(), true);
    RectTransform* rt = o->rectTransform();
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({0, 0});
    rt->setSizeDelta(size);
    rt->setPosition({centre.x, centre.y, 0});
    Image* image = o->AddComponent<Image>();
    image->sprite = sprite;
    return image;
  }
  static float AlphaAt(const Texture* t, int x, int y) { return t->GetPixel(x, y).a; }
  NullRenderBackend& Device() { return *Engine::Instance()->System<RenderSystem>().nullBackend(); }

  SceneObject* mCanvas = nullptr;
  std::vector<std::unique_ptr<Texture>> mTextures;
  std::vector<std::unique_ptr<Sprite>> mSprites;
};

}  // namespace skiff::shell::test
