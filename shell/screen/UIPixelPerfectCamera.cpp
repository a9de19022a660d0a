/*
 * Computes an orthographic half-height from the screen's height and gives it to the main camera
 * once, at start. A later change of screen height or of the fields is not followed.
 */
#include "shell/screen/UIPixelPerfectCamera.h"

#include <charconv>

#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/render/Camera.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(UIPixelPerfectCamera, Behaviour::StaticType()) {
  t.describe("Sizes the main camera so that one art pixel covers ppuScale screen pixels.");
  t.field("ppuScale", &UIPixelPerfectCamera::ppuScale, "Screen pixels per art pixel.");
  t.field("pixelsPerUnit", &UIPixelPerfectCamera::pixelsPerUnit, "Art pixels per world unit.");
  t.method("SizeFor", &UIPixelPerfectCamera::SizeFor, "The camera's half-height for a screen that many pixels high.")
      .params("height");
}

// For a height of 1280 with the default fields: 2 / 1280 * 32 = 0.05, 1 / 0.05 = 20, and 20 / 2 =
// 10.
double UIPixelPerfectCamera::SizeFor(int height) const {
  // Single precision first, then the division in double, as the size has
  // always been computed.
  const float units = 1.0f / ((2.0f / static_cast<float>(height)) * static_cast<float>(pixelsPerUnit));
  return static_cast<double>(units) / ppuScale;
}

void UIPixelPerfectCamera::OnStart() {
  const double size = SizeFor(Screen::height());
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, size);
  // to_chars writes no terminating zero, so the text's end comes from r.ptr.
  Console::Log("######:" + std::string(buf, r.ptr));
  if (Camera* cam = Camera::main()) cam->orthographicSize = static_cast<float>(size);
}

}  // namespace skiff::shell
