/*
 * Drives tweens through stepped engine frames and checks the values they write, when their
 * completions run and what the scheduler still holds. The factory calls start a tween and return a
 * handle, through which it is given a delay, an ease or a completion, or is killed. Targets can
 * vanish, handles can outlive their tween and completions can start new tweens, so the tests cover
 * those lifetimes as well as the timing.
 */
#include "engine/tween/TweenScheduler.h"

#include <memory>
#include <vector>

#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

class TweenTest : public test::EngineTest {
 protected:
  CanvasGroup* MakeGroup(float alpha) {
    auto* g = SceneObject::Create("Splash", nullptr, true)->AddComponent<CanvasGroup>();
    g->setAlpha(alpha);
    return g;
  }
  // Tweens still waiting out their delay are counted too.
  size_t Count() { return Engine::Instance()->System<TweenScheduler>().Count(); }
};

TEST_F(TweenTest, DelayedFadeStartsFromTheValueItFindsWhenItsDelayEnds) {
  // The splash: fade in over 0.5 s; fade out over 0.5 s after 2 s.
  CanvasGroup* g = MakeGroup(0);
  int fadedIn = 0;
  std::vector<double> fadedOut;
  Tweens::Fade(g, 1, 0.5f).SetEase(Ease::Linear).OnComplete([&] { ++fadedIn; });
  // Made while alpha is still 0. Had it taken its start value now, it would run from 0 to 0, and
  // the sample at 2.25 would read 0 instead of 0.5.
  TweenHandle out =
      Tweens::Fade(g, 0, 0.5f).SetDelay(2).SetEase(Ease::Linear).OnComplete([&] { fadedOut.push_back(Time::time()); });
  EXPECT_EQ(Count(), 2u);

  struct Sample {
    double at;
    float alpha;
    int fadedIn;
    size_t fadedOut;
    // Stays false during the delay, although the scheduler already holds the tween, and turns true
    // at 2.0 when the delay is over.
    bool outPlaying;
  } samples[] = {
      {0.25, 0.5f, 0, 0, false}, {0.5, 1, 1, 0, false}, {1.0, 1, 1, 0, false}, {2.0, 1, 1, 0, true},
      {2.25, 0.5f, 1, 0, true},  {2.5, 0, 1, 1, false}, {3.0, 0, 1, 1, false},
  };
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.at);
    // Stepping by what is left until the sample time keeps rounding errors from adding up across
    // samples.
    StepSeconds(s.at - Time::time(), 1.0f / 60);
    EXPECT_NEAR(g->alpha(), s.alpha, 1e-3);
    EXPECT_EQ(fadedIn, s.fadedIn);
    EXPECT_EQ(fadedOut.size(), s.fadedOut);
    EXPECT_EQ(out.IsPlaying(), s.outPlaying);
  }
  EXPECT_NEAR(fadedOut[0], 2.5, 1e-4);
  EXPECT_FALSE(out.IsActive());
  EXPECT_EQ(Count(), 0u);
  // A finished tween's handle is inert.
  out.SetDelay(1).SetEase(Ease::OutBack).Kill(true);
  EXPECT_EQ(fadedOut.size(), 1u);
}

TEST_F(TweenTest, TweensDieSilentlyWithTheirTarget) {
  CanvasGroup* g = MakeGroup(0);
  auto* image = SceneObject::Create("Image", nullptr, true)->AddComponent<Image>();
  float value = 0;
  SceneObject* owner = SceneObject::Create("Owner");
  int completed = 0;
  Tweens::Fade(g, 1, 1).OnComplete([&] { ++completed; });
  Tweens::Move(image->rectTransform(), {100, 0}, 1).OnComplete([&] { ++completed; });
  // The two lambdas name no target, so the owner passed last is what ties this tween to an
  // object's life.
  TweenHandle generic =
      Tweens::To([&] { return value; }, [&](float v) { value = v; }, 10, 1, owner).OnComplete([&] { ++completed; });
  StepSeconds(0.5);
  EXPECT_GT(g->alpha(), 0);
  EXPECT_GT(value, 0);

  Destroy(g->gameObject());
  Destroy(image->gameObject());
  Destroy(owner);
  EXPECT_FALSE(generic.IsActive());  // gone as soon as its owner is marked
  const float frozen = value;
  // Half a second had already run, so one more would carry these one-second tweens past their end
  // and fire the completions of survivors.
  StepSeconds(1);
  EXPECT_EQ(completed, 0);
  EXPECT_FLOAT_EQ(value, frozen);
  EXPECT_EQ(Count(), 0u);
  for (const auto& line : mConsole->lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

TEST_F(TweenTest, KillStopsOrCompletes) {
  CanvasGroup* g = MakeGroup(0);
  int completed = 0;
  TweenHandle a = Tweens::Fade(g, 1, 1).OnComplete([&] { ++completed; });
  StepSeconds(0.5);
  a.Kill();
  const float at = g->alpha();
  StepSeconds(1);
  EXPECT_FLOAT_EQ(g->alpha(), at);
  EXPECT_EQ(completed, 0);

  // Completing a tween that never started jumps to its end.
  TweenHandle b = Tweens::Fade(g, 0.2f, 1).SetDelay(5).OnComplete([&] { ++completed; });
  Step();
  b.Kill(true);
  EXPECT_FLOAT_EQ(g->alpha(), 0.2f);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(b.IsActive());

  Tweens::Fade(g, 1, 1);
  Tweens::Fade(g, 0, 1).SetDelay(3);
  // Kill by target returns how many tweens it removed, the delayed one included.
  EXPECT_EQ(Tweens::Kill(g), 2);
  EXPECT_EQ(Count(), 0u);
}

TEST_F(TweenTest, RunsOnScaledGameTime) {
  auto tex = std::make_unique<Texture>(4, 4);
  auto sprite = std::make_unique<Sprite>(tex.get());
  auto* r = SceneObject::Create("Sprite")->AddComponent<SpriteRenderer>();
  r->sprite = sprite.get();
  r->color = {1, 0, 0, 1};
  auto* image = SceneObject::Create("Image", nullptr, true)->AddComponent<Image>();
  image->rectTransform()->setAnchoredPosition({0, 50});
  Tweens::Fade(r, 0, 1).SetEase(Ease::Linear);
  Tweens::Move(image->rectTransform(), {100, -50}, 1).SetEase(Ease::Linear);
  Tweens::Fade(image, 0.5f, 1).SetEase(Ease::InQuad);

  // 60 frames of 1/60 s at half scale make 0.5 s of game time, the middle of each one-second
  // tween.
  Time::setTimeScale(0.5f);
  for (int i = 0; i < 60; ++i) Step(1, 1.0f / 60);  // one real second, half a game second
  EXPECT_NEAR(r->color.a, 0.5f, 1e-3);
  EXPECT_EQ(r->color.r, 1);
  EXPECT_NEAR(image->rectTransform()->anchoredPosition().x, 50, 1e-2);
  EXPECT_NEAR(image->rectTransform()->anchoredPosition().y, 0, 1e-2);
  // InQuad turns progress 0.5 into 0.25, so alpha has covered a quarter of the way from 1 to 0.5
  // and stands at 0.875.
  EXPECT_NEAR(image->color.a, 1 - 0.5f * 0.25f, 1e-3);

  Time::setTimeScale(0);
  // With a scale of 0 the frames still run, but no tween may advance.
  Step(30);
  EXPECT_NEAR(r->color.a, 0.5f, 1e-3);
  Time::setTimeScale(1);
  StepSeconds(0.5);
  EXPECT_FLOAT_EQ(r->color.a, 0);
  EXPECT_EQ(image->rectTransform()->anchoredPosition(), Vector2(100, -50));
  EXPECT_FLOAT_EQ(image->color.a, 0.5f);
}

TEST_F(TweenTest, ACompletionCanChainTheNextTween) {
  CanvasGroup* g = MakeGroup(0);
  std::vector<double> done;
  Tweens::Fade(g, 1, 0.25f).OnComplete([&] {
    done.push_back(Time::time());
    // Adds a tween from within a running completion, so the scheduler must cope with a new entry
    // at that moment.
    Tweens::Fade(g, 0, 0.25f).OnComplete([&] { done.push_back(Time::time()); });
  });
  StepSeconds(0.25);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_FLOAT_EQ(g->alpha(), 1);
  StepSeconds(0.25);
  // The chained tween first ticks in the frame after it was made, so it
  // ends a full 0.25 s later.
  ASSERT_EQ(done.size(), 2u);
  EXPECT_NEAR(done[0], 0.25, 1e-4);
  EXPECT_NEAR(done[1], 0.5, 1e-4);
  EXPECT_FLOAT_EQ(g->alpha(), 0);
}

TEST_F(TweenTest, NullTargetsGiveEmptyHandles) {
  // The cast picks the CanvasGroup overload of Fade. The handle that comes back has id 0, and the
  // chained calls on it below have no effect.
  TweenHandle h = Tweens::Fade(static_cast<CanvasGroup*>(nullptr), 1, 1);
  EXPECT_EQ(h.id(), 0u);
  EXPECT_FALSE(h.IsActive());
  h.SetDelay(1).OnComplete([] {}).Kill(true);
  EXPECT_EQ(Count(), 0u);
}

}  // namespace
}  // namespace skiff
