#pragma once
// The headless shell engine with sprite sheets made in memory, for the
// world components.
#include <memory>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "tests/support/ShellFixture.h"

namespace skiff::test {

class WorldTest : public ShellTest {
 protected:
  void TearDown() override {
    Time::setTimeScale(1);
    ShellTest::TearDown();
    mSprites.clear();
    mTextures.clear();
  }
  // `count` sprites of one texture, sprite i being (i + 1) x (i + 2) pixels.
  std::vector<ObjectRef<Sprite>> Sprites(int count) {
    mTextures.push_back(std::make_unique<Texture>(256, 256));
    std::vector<ObjectRef<Sprite>> out;
    for (int i = 0; i < count; ++i) {
      const Rect rect{0, 0, static_cast<float>(i + 1), static_cast<float>(i + 2)};
      mSprites.push_back(std::make_unique<Sprite>(mTextures.back().get(), rect));
      out.emplace_back(mSprites.back().get());
    }
    return out;
  }
  Texture* MakeTexture(int w, int h) {
    mTextures.push_back(std::make_unique<Texture>(w, h));
    return mTextures.back().get();
  }
  std::vector<std::unique_ptr<Texture>> mTextures;
  std::vector<std::unique_ptr<Sprite>> mSprites;
};

}  // namespace skiff::test
