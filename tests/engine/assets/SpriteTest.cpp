/*
 * Checks that Sprite::Create computes a sprite's derived values from its rect, pivot and scale,
 * and that bad arguments give null plus a specific log line. Successful textures and sprites are
 * kept by the engine's own bundle, so its kept count shows whether a refused call left something
 * behind.
 */
#include "engine/assets/Sprite.h"

#include <cmath>
#include <limits>

#include "engine/assets/LoadedBundles.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

class SpriteTest : public test::EngineTest {};

TEST_F(SpriteTest, CreateCutsARectOfATextureOrRefusesOne) {
  Texture* tex = Texture::Create(64, 32);
  ASSERT_NE(tex, nullptr);
  Sprite* s = Sprite::Create(tex, {16, 8, 32, 16}, {0, 1});
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->texture.get(), tex);
  EXPECT_EQ(s->rect, (Rect{16, 8, 32, 16}));
  EXPECT_EQ(s->pivot, (Vector2{0, 1}));
  EXPECT_EQ(s->pixelsPerUnit, 100);
  // The uv rect is the pixel rect over the texture size: 16/64, 8/32, 32/64 and 16/32.
  EXPECT_EQ(s->uv(), (Rect{0.25f, 0.25f, 0.5f, 0.5f}));
  // World size is the rect over pixelsPerUnit: 64/32 = 2 by 32/32 = 1.
  EXPECT_EQ(Sprite::Create(tex, {0, 0, 64, 32}, {0.5f, 0.5f}, 32)->worldSize(), (Vector2{2, 1}));
  // Both live with the engine's assets.
  EXPECT_EQ(LoadedBundles::OfEngine()->kept.size(), 3u);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    Texture* texture;
    Rect rect;
    Vector2 pivot;
    float ppu;
    const char* line;
  };
  // Each row breaks one argument and leaves the others valid, so the logged line can be tied to
  // it. Past the right, for example, x 40 plus width 32 ends at 72 on a texture 64 wide.
  const Case refused[] = {
      {"no texture", nullptr, {0, 0, 1, 1}, {0, 0}, 100, "Sprite.Create: no texture"},
      {"past the right", tex, {40, 0, 32, 8}, {0, 0}, 100, "Sprite.Create: the rect is not inside the texture"},
      {"below", tex, {0, -1, 8, 8}, {0, 0}, 100, "Sprite.Create: the rect is not inside the texture"},
      {"empty", tex, {0, 0, 0, 8}, {0, 0}, 100, "Sprite.Create: the rect is not inside the texture"},
      {"nan rect", tex, {nan, 0, 8, 8}, {0, 0}, 100, "Sprite.Create: the rect is not inside the texture"},
      {"nan pivot", tex, {0, 0, 8, 8}, {nan, 0}, 100, "Sprite.Create: the pivot is not finite"},
      {"zero ppu", tex, {0, 0, 8, 8}, {0, 0}, 0, "Sprite.Create: pixelsPerUnit must be above 0"},
      {"infinite ppu", tex, {0, 0, 8, 8}, {0, 0}, INFINITY, "Sprite.Create: pixelsPerUnit must be above 0"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    // Several rows expect the same line, so one left over from the previous row would satisfy the
    // check.
    mConsole->Clear();
    EXPECT_EQ(Sprite::Create(c.texture, c.rect, c.pivot, c.ppu), nullptr);
    EXPECT_TRUE(mConsole->Contains(c.line)) << mConsole->Dump();
  }
  // Still three: the refused calls kept nothing.
  EXPECT_EQ(LoadedBundles::OfEngine()->kept.size(), 3u);
  EXPECT_EQ(Texture::Create(0, 4), nullptr);
  EXPECT_EQ(Texture::Create(4, Texture::MAX_SIZE + 1), nullptr);
}

}  // namespace
}  // namespace skiff
