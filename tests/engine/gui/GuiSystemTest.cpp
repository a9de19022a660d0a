/*
 * Checks that GUI drawers and debug lines become draw items named "GUI" in the null render
 * backend. A test adds a drawer or a line, runs a frame with Step() and then inspects the
 * backend's draw list, so the order of these steps matters. The tests cover where a label lands,
 * what happens when a drawer throws or is removed, and that a debug line lasts one frame.
 */
#include "engine/gui/GuiSystem.h"

#include <stdexcept>

#include "engine/core/Application.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

class GuiSystemTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The pixel bounds in the label test are worked out from this height of 200.
    Screen::SetResolution(320, 200);
  }
  GuiSystem& gui() { return Engine::Instance()->System<GuiSystem>(); }
  const NullRenderBackend& backend() { return *Engine::Instance()->System<RenderSystem>().nullBackend(); }
  // The pointers lead into the backend's own list, so fetch them again after another Step().
  std::vector<const DrawItem*> GuiDraws() {
    std::vector<const DrawItem*> out;
    for (const DrawItem& d : backend().drawList())
      if (d.name == "GUI") out.push_back(&d);
    return out;
  }
};

TEST_F(GuiSystemTest, ALabelIsDrawnAboveTheUiInScreenPixelsFromTheBottomLeft) {
  SceneObject* c = SceneObject::Create("Canvas", nullptr, true);
  c->AddComponent<Canvas>();
  SceneObject* img = SceneObject::Create("img", c->transform(), true);
  img->AddComponent<Image>();
  int calls = 0;
  gui().AddDrawer([&] {
    ++calls;
    gui().Label({5, 5, 1000, 22}, "Hello", {1, 0, 0, 1});
  });
  Step();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(gui().framesRun(), 1);
  const auto draws = GuiDraws();
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(backend().drawOrder().back(), "GUI");  // on top of the canvas
  int glyphCorners = 0;
  for (const DrawItem* d : draws) {
    EXPECT_EQ(d->space, DrawSpace::Screen);
    ASSERT_NE(d->texture.get(), nullptr);
    EXPECT_EQ(d->texture->name(), "GuiFont");
    ASSERT_EQ(d->quads.size() % 4, 0u);
    for (const DrawVertex& v : d->quads) {
      // Vertices of other colours are not checked against the label. glyphCorners counts those
      // that are, so a loop that matched nothing fails at the end.
      if (v.color != Color(1, 0, 0, 1)) continue;
      ++glyphCorners;
      // Within the label: x from 5, y from 200 - 5 down to 200 - 27.
      EXPECT_GE(v.position.x, 5);
      EXPECT_LE(v.position.y, 195);
      EXPECT_GE(v.position.y, 173);
    }
  }
  EXPECT_GE(glyphCorners, 5 * 4);  // a quad a letter at least
}

TEST_F(GuiSystemTest, NoDrawerNoGuiFrameAndARemovedOrThrowingDrawerIsHandled) {
  Step();
  EXPECT_EQ(gui().framesRun(), 0);
  EXPECT_TRUE(GuiDraws().empty());
  // Added before the counting drawer, so that one can run only if the exception does not end the
  // loop.
  const int broken = gui().AddDrawer([] { throw std::runtime_error("bad drawer"); });
  int later = 0;
  gui().AddDrawer([&] { ++later; });
  Step();
  EXPECT_EQ(later, 1);  // the next drawer still runs
  EXPECT_TRUE(mConsole->Dump().find("bad drawer") != std::string::npos) << mConsole->Dump();
  gui().RemoveDrawer(broken);
  // Otherwise the message from the previous frame would still be found below.
  mConsole->Clear();
  Step();
  EXPECT_EQ(later, 2);
  EXPECT_EQ(mConsole->Dump().find("bad drawer"), std::string::npos);
}

TEST_F(GuiSystemTest, DebugLinesShowOnlyWhenSwitchedOnForOneFrame) {
  gui().DrawLine({0, 0, 0}, {100, 0, 0}, {0, 1, 0, 1});
  Step();
  EXPECT_TRUE(GuiDraws().empty());  // off: dropped
  gui().debugLines = true;
  gui().DrawLine({10, 50, 0}, {110, 50, 0}, {0, 1, 0, 1});
  Step();
  const auto draws = GuiDraws();
  // Exactly one: the line drawn while debugLines was off must not have been kept for later.
  ASSERT_EQ(draws.size(), 1u);
  // Start far outside the screen on the wrong sides, so the first vertex replaces both and they
  // end as the line's left and right edges.
  float x0 = 1e9f, x1 = -1e9f;
  for (const DrawVertex& v : draws[0]->quads) {
    x0 = std::min(x0, v.position.x);
    x1 = std::max(x1, v.position.x);
    EXPECT_NEAR(v.position.y, 50, 2.5f);  // no camera: screen pixels from the bottom-left (with a soft edge)
  }
  EXPECT_NEAR(x0, 10, 2);
  EXPECT_NEAR(x1, 110, 2);
  Step();
  EXPECT_TRUE(GuiDraws().empty());  // one frame only
}

}  // namespace
}  // namespace skiff
