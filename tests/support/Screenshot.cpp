/*
 * Renders frames into memory and checks them against stored PNG files, pixel by pixel. SetUp hands
 * an offscreen backend to the engine's RenderSystem and keeps a plain pointer to it, through which
 * Shot reads the frame after stepping the engine. A test passes that frame to MatchesReference,
 * which loads the reference through LoadPng, or writes it in update mode, and saves images only on
 * a mismatch.
 */
#include "tests/support/Screenshot.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/core/Application.h"
#include "engine/render/RenderSystem.h"

namespace skiff::test {

FrameImage LoadPng(const std::string& path) {
  FrameImage img;
  int w = 0, h = 0, n = 0;
  stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) return img;
  img.width = w;
  img.height = h;
  // stbi_load was asked for 4 channels, so the buffer holds w * h * 4 bytes whatever the PNG
  // stores; the casts keep the product out of int.
  img.rgba.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(data);
  return img;
}

::testing::AssertionResult MatchesReference(const FrameImage& frame, const std::string& name, int tolerance) {
  const std::string reference = std::string(SKIFF_SCREENSHOT_REFERENCES) + "/" + name + ".png";
  const char* update = std::getenv("SKIFF_UPDATE_SCREENSHOTS");
  if (update && std::string(update) == "1") {
    if (!frame.WritePng(reference)) return ::testing::AssertionFailure() << "cannot write " << reference;
    return ::testing::AssertionSuccess() << "wrote " << reference;
  }
  const FrameImage want = LoadPng(reference);
  if (want.rgba.empty()) return ::testing::AssertionFailure() << "no reference image " << reference;

  const std::filesystem::path out = std::filesystem::path(SKIFF_SCREENSHOT_OUTPUT);
  auto keep = [&](const std::string& why) {
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    const std::string actual = (out / (name + ".actual.png")).string();
    frame.WritePng(actual);
    return ::testing::AssertionFailure() << why << "; the frame is in " << actual;
  };
  // The loop below indexes both buffers with one offset, so unequal sizes have to end here.
  if (want.width != frame.width || want.height != frame.height)
    return keep("size " + std::to_string(frame.width) + "x" + std::to_string(frame.height) + ", reference " +
                std::to_string(want.width) + "x" + std::to_string(want.height));

  FrameImage diff = frame;
  size_t bad = 0;
  int worst = 0;
  for (size_t i = 0; i < frame.rgba.size(); i += 4) {
    int d = 0;
    // The largest channel difference counts, not the sum: channels off by 3, 9 and 1 give 9, which
    // fails a tolerance of 8, while 8 itself passes.
    for (size_t c = 0; c < 4; ++c) d = std::max(d, std::abs(int{frame.rgba[i + c]} - int{want.rgba[i + c]}));
    worst = std::max(worst, d);
    if (d > tolerance) {
      ++bad;
      diff.rgba[i] = 255;
      diff.rgba[i + 1] = 0;
      diff.rgba[i + 2] = 0;
    } else {
      for (size_t c = 0; c < 3; ++c) diff.rgba[i + c] = static_cast<uint8_t>(diff.rgba[i + c] / 4);
    }
    diff.rgba[i + 3] = 255;
  }
  if (bad == 0) return ::testing::AssertionSuccess();
  const std::string diffPath = (out / (name + ".diff.png")).string();
  // keep() goes before the diff is written because it creates the output folder.
  auto failure = keep(std::to_string(bad) + " pixels differ by more than " + std::to_string(tolerance) + " (at most " +
                      std::to_string(worst) + ")");
  diff.WritePng(diffPath);
  return failure << ", the differences in " << diffPath;
}

void ScreenshotTest::SetUp() {
  EngineTest::SetUp();
  auto backend = SdlRenderBackend::Offscreen();
  ASSERT_NE(backend, nullptr);
  backend->setKeepFrames(true);
  // Taken before the move below gives `backend` away.
  mBackend = backend.get();
  Engine::Instance()->System<RenderSystem>().SetBackend(std::move(backend));
}

void ScreenshotTest::SetScreen(int width, int height) { Screen::SetResolution(width, height); }

const FrameImage& ScreenshotTest::Shot() {
  Step();
  return mBackend->lastFrameImage();
}

}  // namespace skiff::test
