// The sprite-list animations: the frame clock, the end of a pass, and
// callbacks that destroy their own object.
#include "shell/world/UISpriteAnimation.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/RectTransform.h"
#include "shell/world/UISpriteRenderAnimation.h"
#include "tests/shell/world/WorldFixture.h"

namespace skiff::shell {
namespace {

// Drives the sprite-list animations in a headless engine and checks which sprite their renderer or
// image shows after a step. Steps are often 0.125 s long, one frame at the rate of 8 a second the
// animations start with, so a number of steps translates directly into a frame index. Body builds
// an object for the world variant and keeps its renderer in mRenderer, which Shown reads, so a
// test passes the same list to both. The UI variant is put by hand on an object with an Image.
class UISpriteAnimationTest : public test::WorldTest {
 protected:
  // A world sprite body playing `frames`.
  UISpriteRenderAnimation* Body(const std::vector<ObjectRef<Sprite>>& frames) {
    // A second call points mRenderer at the new body, so Shown no longer sees the earlier one.
    SceneObject* go = SceneObject::Create("Body");
    mRenderer = go->AddComponent<SpriteRenderer>();
    auto* a = go->AddComponent<UISpriteRenderAnimation>();
    a->SetSprites(frames);
    return a;
  }
  // The frame the body shows, or -1.
  int Shown(const std::vector<ObjectRef<Sprite>>& frames) const {
    for (size_t i = 0; i < frames.size(); ++i)
      if (mRenderer->sprite == frames[i]) return static_cast<int>(i);
    return -1;
  }
  SpriteRenderer* mRenderer = nullptr;
};

TEST_F(UISpriteAnimationTest, EightFramesASecondAtSixtyHertzKeepTheirAverage) {
  const auto frames = Sprites(4);
  UISpriteRenderAnimation* a = Body(frames);
  int changes = 0;
  int last = 0;
  for (int i = 0; i < 600; ++i) {  // 10 s
    Step(1, 1.0f / 60);
    const int now = Shown(frames);
    // A frame lasts 7.5 of these steps, so single changes come after seven or eight of them and
    // only the total is checked. The wrap from frame 3 to frame 0 is a change too, which gives 10
    // * 8 = 80.
    if (now != last) ++changes;
    last = now;
  }
  EXPECT_NEAR(changes, 80, 1) << "one change every 0.125 s on average";
  EXPECT_TRUE(a->m_IsPlay);
}

TEST_F(UISpriteAnimationTest, ALongFrameAdvancesOneFrameAndCarriesTheRest) {
  const auto frames = Sprites(4);
  Body(frames);
  Step(1, 0.3f);  // 2.4 frame steps
  EXPECT_EQ(Shown(frames), 1);
  // A step of zero length adds no time, so a change here can only come from what the long frame
  // left over.
  Step(1, 0.0f);  // 0.175 carried: one more
  EXPECT_EQ(Shown(frames), 2);
  Step(1, 0.0f);  // 0.05 left: not enough
  EXPECT_EQ(Shown(frames), 2);
}

TEST_F(UISpriteAnimationTest, APassThatDoesNotLoopEndsOnItsLastFrameThenDestroysTheObject) {
  const auto frames = Sprites(4);
  SceneObject* go = SceneObject::Create("Coin", nullptr, true);
  Image* image = go->AddComponent<Image>();
  auto* a = go->AddComponent<UISpriteAnimation>();
  a->SetSprites(frames);
  a->m_IsLoop = false;
  a->m_IsDestroyOnFinish = true;
  std::vector<int> shown;
  int completions = 0;
  a->onComplete = [&](SceneObject* owner) {
    ++completions;
    EXPECT_EQ(owner, go);
    EXPECT_EQ(image->sprite, frames[3]) << "the last frame is still shown";
    EXPECT_FALSE(go->IsDestroyed()) << "destroyed after the callback";
  };
  const ObjectRef<SceneObject> ref(go);
  EXPECT_FLOAT_EQ(a->Length(), 0.5f);
  // Three steps show frames 1 to 3; the fourth ends the pass and the object is gone when it
  // returns, so ref is tested before image is touched. Sprite i is i + 1 pixels wide, so the width
  // less one is the index.
  for (int i = 0; i < 4 && ref; ++i) {
    Step(1, 0.125f);
    if (ref) shown.push_back(static_cast<int>(image->sprite.get() ? image->sprite->rect.width : 0) - 1);
  }
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(ref) << "gone at the end of the frame";
}

TEST_F(UISpriteAnimationTest, SnapSizesTheImageToEachFrameAndLengthNeedsSpritesAndARate) {
  const auto frames = Sprites(3);
  SceneObject* go = SceneObject::Create("Icon", nullptr, true);
  go->AddComponent<Image>();
  auto* a = go->AddComponent<UISpriteAnimation>();
  EXPECT_EQ(a->Length(), 0) << "no sprite array";
  a->SetSprites(frames);
  Step(1, 0.125f);
  EXPECT_EQ(go->rectTransform()->sizeDelta(), Vector2(2, 3));
  a->m_IsSnap = false;
  // This step shows frame 2, which is 3 x 4 pixels; with snapping off the size stays that of frame
  // 1.
  Step(1, 0.125f);
  EXPECT_EQ(go->rectTransform()->sizeDelta(), Vector2(2, 3));
  // UISpriteAnimation.Play starts over: frame 1 after one step.
  a->Play();
  // Without the restart this step would wrap from frame 2, the last, to frame 0.
  Step(1, 0.125f);
  EXPECT_EQ(go->GetComponent<Image>()->sprite, frames[1]);
  for (int fps : {0, -3}) {
    a->setFps(fps);
    EXPECT_EQ(a->Length(), 0) << fps;
  }
}

TEST_F(UISpriteAnimationTest, ARateBelowOneKeepsTheAnimationStill) {
  const auto frames = Sprites(4);
  for (int fps : {0, -1}) {
    UISpriteRenderAnimation* a = Body(frames);
    a->setFps(fps);
    Step(30, 0.1f);
    EXPECT_EQ(Shown(frames), 0) << fps;
    EXPECT_TRUE(a->m_IsPlay);
  }
}

TEST_F(UISpriteAnimationTest, AlphaKeepsTheColourAndRendererIsTheCachedOne) {
  SceneObject* go = SceneObject::Create("Body");
  auto* r = go->AddComponent<SpriteRenderer>();
  r->color = {1, 0.2f, 0.2f, 1};
  auto* a = go->AddComponent<UISpriteRenderAnimation>();
  EXPECT_EQ(a->Renderer(), nullptr) << "not looked up yet";
  // No step has run, so the start hook has not looked the renderer up; setting the alpha does so
  // on demand.
  a->setAlpha(0.5f);
  EXPECT_EQ(r->color, Color(1, 0.2f, 0.2f, 0.5f));
  EXPECT_EQ(a->Renderer(), r);
}

TEST_F(UISpriteAnimationTest, AnEmptyArrayEndsAPassAtEveryStep) {
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop ? "looping" : "once");
    const auto frames = Sprites(1);
    UISpriteRenderAnimation* a = Body({});
    mRenderer->sprite = frames[0];
    a->m_IsLoop = loop;
    int completions = 0;
    a->onComplete = [&](SceneObject*) { ++completions; };
    // With no sprites the first step already ends the pass. Without looping m_IsPlay drops and the
    // other two steps report nothing more; with looping it plays on and onComplete is not called.
    Step(3, 0.125f);
    EXPECT_EQ(completions, loop ? 0 : 1);
    EXPECT_EQ(a->m_IsPlay, loop);
    EXPECT_EQ(mRenderer->sprite, frames[0]) << "nothing shown";
    DestroyImmediate(a->gameObject());
  }
}

TEST_F(UISpriteAnimationTest, PlayKeepsTheFrameOfTheWorldVariantAndStopKeepsItShown) {
  const auto frames = Sprites(4);
  UISpriteRenderAnimation* a = Body(frames);
  Step(2, 0.125f);
  a->Stop();
  Step(4, 0.125f);
  EXPECT_EQ(Shown(frames), 2);
  a->Play();
  // Goes on from frame 2 to 3; a restart from frame 0 would show frame 1 here.
  Step(1, 0.125f);
  EXPECT_EQ(Shown(frames), 3);
}

TEST_F(UISpriteAnimationTest, WithoutAPictureItWarnsOnceAndGoesOn) {
  const auto frames = Sprites(2);
  SceneObject* go = SceneObject::Create("Bare", nullptr, true);
  auto* a = go->AddComponent<UISpriteAnimation>();
  a->SetSprites(frames);  // before the start hook: quiet
  auto* b = SceneObject::Create("Bare2")->AddComponent<UISpriteRenderAnimation>();
  b->SetSprites(frames);
  Step(20, 0.125f);
  EXPECT_EQ(mConsole->Count("UISpriteAnimation on Bare: no Image"), 1) << mConsole->Dump();
  EXPECT_EQ(mConsole->Count("UISpriteRenderAnimation on Bare2: no SpriteRenderer"), 1) << mConsole->Dump();
}

TEST_F(UISpriteAnimationTest, ACallbackMayDestroyItsOwnObjectAtOnce) {
  const auto frames = Sprites(2);
  for (bool destroyOnFinish : {false, true}) {
    UISpriteRenderAnimation* a = Body(frames);
    SceneObject* go = a->gameObject();
    const ObjectRef<UISpriteRenderAnimation> ref(a);
    a->m_IsLoop = false;
    a->m_IsDestroyOnFinish = destroyOnFinish;
    int calls = 0;
    a->onComplete = [&](SceneObject* owner) {
      ++calls;
      // The function must outlive the member it was stored in, since the lines below still use its
      // captures.
      a->onComplete = nullptr;  // the running callback replaces itself
      DestroyImmediate(owner);
      EXPECT_TRUE(ref) << "the caller stays until the frame's end";
    };
    // With two sprites this step shows frame 1 and the next one ends the pass. When
    // destroyOnFinish is set, the animation's own destroy then meets an object the callback has
    // already destroyed.
    Step(1, 0.125f);
    EXPECT_TRUE(ref);
    Step(1, 0.125f);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(ref);
    (void)go;
  }
}

}  // namespace
}  // namespace skiff::shell
