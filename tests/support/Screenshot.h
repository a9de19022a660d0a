#pragma once
// Screenshot tests: frames drawn by the SDL backend's software renderer
// into memory, compared with reference PNGs under tests/fixtures/screenshots.
#include <string>

#include <gtest/gtest.h>

#include "engine/render/backends/sdl2/SdlRenderBackend.h"
#include "tests/support/EngineFixture.h"

namespace skiff::test {

// Loads a PNG as rows top to bottom; empty on failure.
FrameImage LoadPng(const std::string& path);

// Whether `frame` matches the reference `<name>.png`: every channel of
// every pixel within `tolerance`. On a mismatch the frame and a diff image
// (differing pixels red over a dimmed frame) are written beside the build's
// test programs, in screenshots/, and named in the message. With
// SKIFF_UPDATE_SCREENSHOTS=1 in the environment the reference is written
// instead (then look at it before committing it).
::testing::AssertionResult MatchesReference(const FrameImage& frame, const std::string& name, int tolerance = 8);

// An engine drawing through the offscreen software renderer.
class ScreenshotTest : public EngineTest {
 protected:
  void SetUp() override;
  // Sets the screen size (before the next frame).
  void SetScreen(int width, int height);
  // Steps one frame and returns what it drew.
  const FrameImage& Shot();
  SdlRenderBackend* mBackend = nullptr;
};

}  // namespace skiff::test
