// The sprite-sheet animation on a raw image: cell size, UV steps, passes,
// and counts or rates below 1.
#include "shell/world/UIImageAnimation.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/RectTransform.h"
#include "tests/shell/world/WorldFixture.h"

namespace skiff::shell {
namespace {

class UIImageAnimationTest : public test::WorldTest {
 protected:
  // A raw image 50 x 50 with the animation on a sheet of w x h pixels.
  UIImageAnimation* Sheet(int w, int h, int hCount, int vCount) {
    SceneObject* go = SceneObject::Create("Sheet", nullptr, true);
    go->rectTransform()->setSizeDelta({50, 50});
    mImage = go->AddComponent<RawImage>();
    auto* a = go->AddComponent<UIImageAnimation>();
    a->setHCount(hCount);
    a->setVCount(vCount);
    a->setTexture(MakeTexture(w, h));
    return a;
  }
  Vector2 Size() const { return mImage->rectTransform()->sizeDelta(); }
  // The image of the latest Sheet call; a test that builds several sheets reads the newest one
  // through it.
  RawImage* mImage = nullptr;
};

TEST_F(UIImageAnimationTest, ACellSizesTheImageAndTheRowPicksTheUvHeight) {
  UIImageAnimation* a = Sheet(512, 256, 4, 2);
  Step();
  // A cell is 512 / 4 = 128 by 256 / 2 = 128 pixels, and in UV terms 1/4 by 1/2 of the sheet.
  EXPECT_EQ(Size(), Vector2(128, 128));
  EXPECT_EQ(mImage->uvRect.width, 0.25f);
  EXPECT_EQ(mImage->uvRect.height, 0.5f);
  EXPECT_EQ(mImage->uvRect.y, 0.0f);
  // Takes effect without a step: row 1 of 2 starts at 1 * 0.5.
  a->setDir(1);
  EXPECT_EQ(mImage->uvRect.y, 0.5f) << "the upper row";
  EXPECT_EQ(mImage->uvRect.x, 0.0f);
  // At the default rate 0.125 s is one column, so x moves by one cell width.
  Step(1, 0.125f);
  EXPECT_EQ(mImage->uvRect.x, 0.25f);
  EXPECT_EQ(mImage->texture.get(), a->texture().get());
}

TEST_F(UIImageAnimationTest, TheImageSizeIsDividedInWholePixelsAndTheUvStepIsExact) {
  Sheet(100, 40, 3, 1);
  Step();
  // 100 / 3 is cut to 33 pixels, but the UV width keeps the full third; derived from the cut size
  // it would be 0.33 and the columns would drift.
  EXPECT_EQ(Size(), Vector2(33, 40));
  EXPECT_EQ(mImage->uvRect.width, 1.0f / 3);
}

TEST_F(UIImageAnimationTest, TimesCountsPassesAndCallsOnCompleteOnceAtTheEnd) {
  struct Case {
    int times;
    int steps;
    int completions;
    bool playing;
  } cases[] = {{2, 8, 1, false}, {2, 7, 0, true}, {1, 4, 1, false}, {0, 4, 1, false}, {-1, 100, 0, true}};
  // A pass over 4 columns takes 4 steps, and the last pass ends where it would otherwise wrap to
  // column 0. Two passes therefore end at step 8 and are still playing at step 7. A count of 0
  // ends like 1, and -1 still plays after 25 passes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.times);
    UIImageAnimation* a = Sheet(64, 16, 4, 1);
    a->m_Loop = c.times;
    int completions = 0;
    a->onComplete = [&] { ++completions; };
    Step(c.steps, 0.125f);
    EXPECT_EQ(completions, c.completions);
    EXPECT_EQ(a->m_IsPlay, c.playing);
    if (!c.playing) {
      EXPECT_EQ(a->m_Loop, 0);
      EXPECT_EQ(mImage->uvRect.x, 0.75f) << "the last column stays";
      Step(8, 0.125f);
      EXPECT_EQ(completions, 1);
    }
    // The counter lives for one iteration, and the {2, 7} animation is one step from its end: left
    // alive, it would call back into a dead variable during the next case.
    DestroyImmediate(a->gameObject());  // its callback counts into this case only
  }
}

TEST_F(UIImageAnimationTest, CountsOrARateBelowOneNeitherPlayNorResize) {
  struct Case {
    int hCount, vCount, fps;
  } cases[] = {{0, 1, 8}, {1, 0, 8}, {-2, 2, 8}, {4, 1, 0}, {4, 1, -5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hCount << " x " << c.vCount << " at " << c.fps);
    UIImageAnimation* a = Sheet(64, 64, c.hCount, c.vCount);
    a->setFps(c.fps);
    const Rect uv = mImage->uvRect;
    Step(20, 0.125f);
    EXPECT_EQ(mImage->uvRect.x, uv.x);
    if (c.hCount < 1 || c.vCount < 1) {
      EXPECT_EQ(Size(), Vector2(50, 50));
    }
    // Dividing by a count of 0 would show up here as infinity or NaN.
    for (float v : {mImage->uvRect.x, mImage->uvRect.y, mImage->uvRect.width, mImage->uvRect.height})
      EXPECT_TRUE(std::isfinite(v));
  }
}

TEST_F(UIImageAnimationTest, NoTextureKeepsItStillAndNoRawImageIsSaidOnce) {
  SceneObject* go = SceneObject::Create("Plain", nullptr, true);
  auto* a = go->AddComponent<UIImageAnimation>();
  Step(10, 0.125f);
  EXPECT_EQ(mConsole->Count("UIImageAnimation on Plain: no RawImage"), 1) << mConsole->Dump();
  a->setTexture(MakeTexture(8, 8));
  a->setHCount(2);
  // The warning was given before there was a texture; setting one and changing the count must not
  // repeat it.
  Step(10, 0.125f);
  EXPECT_EQ(mConsole->Count("UIImageAnimation on Plain: no RawImage"), 1);
}

TEST_F(UIImageAnimationTest, OnCompleteMayDestroyItsObjectAtOnce) {
  UIImageAnimation* a = Sheet(32, 16, 2, 1);
  a->m_Loop = 1;
  const ObjectRef<UIImageAnimation> ref(a);
  int calls = 0;
  a->onComplete = [&] {
    ++calls;
    DestroyImmediate(a->gameObject());
    EXPECT_TRUE(ref) << "kept until the frame's end";
  };
  // With two columns the second step ends the pass. Destruction waits until the frame is over, so
  // the animation and its running callback are not freed while still in use, and the reference is
  // empty once Step returns.
  Step(2, 0.125f);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace skiff::shell
