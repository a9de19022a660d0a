/*
 * Runs the engine on SDL with the video driver picked through an environment variable. The
 * variable is set before the engine is built, because SDL looks at it when video starts, and is
 * put back after the engine is gone. One test resizes the window, draws into it and reads the
 * pixels back; the other names a driver that does not exist and expects the null platform.
 */
#include "engine/platform/backends/sdl2/SdlPlatform.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/core/Application.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/backends/sdl2/SdlRenderBackend.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

// SDL's offscreen video driver: a real SDL window without a display.
class SdlPlatformTest : public test::EngineTest {
 protected:
  SdlPlatformTest() { mAutoEngine = false; }
  void TearDown() override {
    EngineTest::TearDown();
    // An empty optional means the variable was not set before, which is different from being set
    // to an empty string, so it is removed again.
    if (mDriver)
      setenv("SDL_VIDEODRIVER", mDriver->c_str(), 1);
    else
      unsetenv("SDL_VIDEODRIVER");
  }
  void UseDriver(const char* driver) {
    // Copied into a string because the setenv below may invalidate the pointer from getenv.
    if (const char* old = std::getenv("SDL_VIDEODRIVER")) mDriver = old;
    setenv("SDL_VIDEODRIVER", driver, 1);
    EngineOptions o = TempOptions();
    o.screenWidth = 64;
    o.screenHeight = 48;
    o.platform = SdlPlatform::Create;
    MakeEngine(o);
  }
  std::optional<std::string> mDriver;
};

TEST_F(SdlPlatformTest, OpensAWindowThatFollowsResizesAndDraws) {
  UseDriver("offscreen");
  auto* sdl = dynamic_cast<SdlPlatform*>(&mEngine->platform());
  ASSERT_NE(sdl, nullptr) << mConsole->Dump();
  EXPECT_EQ(Screen::width(), 64);
  EXPECT_EQ(Screen::height(), 48);

  auto backend = SdlRenderBackend::ForWindow(sdl->window(), true, false);
  ASSERT_NE(backend, nullptr);
  EXPECT_EQ(backend->rendererName(), "software");
  backend->setKeepFrames(true);
  // Ownership moves to the render system below, so this plain pointer is valid only as long as the
  // backend stays installed there.
  SdlRenderBackend* drawing = backend.get();
  RenderSystem& render = mEngine->System<RenderSystem>();
  render.SetBackend(std::move(backend));
  render.AddPass([](RenderBackend& b, const FrameInfo&) {
    DrawItem d;
    d.space = DrawSpace::Screen;
    const Vector2 c[4] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};  // the bottom-left corner
    d.AddQuad(c, {0, 0, 1, 1}, {1, 0, 0, 1});
    b.Draw(d);
  });

  Screen::SetResolution(80, 60);
  EXPECT_EQ(Screen::width(), 80);
  Step();
  bool changed = false;
  for (const PlatformEvent& e : mEngine->platformEvents())
    changed |= e.type == PlatformEventType::DisplayChanged && e.width == 80 && e.height == 60;
  EXPECT_TRUE(changed);
  const FrameImage& img = drawing->lastFrameImage();
  ASSERT_EQ(img.width, 80);
  ASSERT_EQ(img.height, 60);
  // Image rows count from the top while the quad is placed from the bottom: y 0..10 becomes rows
  // 50..59 of 60. Row 55 is inside and opaque red, row 45 is above it and opaque black.
  EXPECT_EQ(img.At(5, 55), 0xff0000ffu);
  EXPECT_EQ(img.At(5, 45), 0x000000ffu);

  // SDL's clipboard, UTF-8 both ways.
  sdl->SetClipboardText("copied \u4f60\u597d");
  EXPECT_EQ(sdl->clipboardText(), "copied \u4f60\u597d");
}

TEST_F(SdlPlatformTest, WithoutAVideoDriverTheEngineGoesOnHeadless) {
  UseDriver("no-such-driver");
  EXPECT_EQ(mEngine->platform().name(), "null");
  EXPECT_TRUE(mConsole->Contains("No window on platform sdl2; running headless")) << mConsole->Dump();
  // The size asked for carries over to the null platform.
  EXPECT_EQ(Screen::width(), 64);
}

}  // namespace
}  // namespace skiff
