#include "engine/anim/ParticleSystem.h"

#include <cmath>
#include <limits>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderSystem.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

class ParticleSystemTest : public test::EngineTest {
 protected:
  ParticleSystem* Make(const std::string& name = "fx") {
    ParticleSystem* p = SceneObject::Create(name)->AddComponent<ParticleSystem>();
    p->playOnAwake = false;
    return p;
  }
};

TEST_F(ParticleSystemTest, RateAndBurstsEmitWithinTheCapAndLifetimesEndThem) {
  ParticleSystem* p = Make();
  p->rate = 10;
  p->startLifetime = 0.5f;
  p->duration = 1;
  p->loop = false;
  p->AddBurst(0.25f, 7);
  p->Play();
  p->Simulate(0.2f);
  EXPECT_EQ(p->particleCount(), 2);  // 10 a second
  p->Simulate(0.1f);
  EXPECT_EQ(p->particleCount(), 3 + 7);  // the burst at 0.25 s
  // At 0.8 s everything born before 0.3 s is gone; 5 more were born since.
  p->Simulate(0.5f);
  EXPECT_EQ(p->particleCount(), 5);
  p->Simulate(0.3f);  // the cycle ends at 1 s: no more emission
  EXPECT_FALSE(p->isEmitting());
  p->Simulate(0.6f);
  EXPECT_EQ(p->particleCount(), 0);
  EXPECT_FALSE(p->isPlaying());

  ParticleSystem* capped = Make("capped");
  capped->rate = 1000;
  capped->startLifetime = 10;
  capped->maxParticles = 25;
  capped->Play();
  capped->Simulate(1);
  EXPECT_EQ(capped->particleCount(), 25);
}

TEST_F(ParticleSystemTest, LoopingCyclesRepeatTheirBurstsAndALongStepStaysBounded) {
  ParticleSystem* p = Make();
  p->rate = 0;
  p->duration = 1;
  p->startLifetime = 100;
  p->AddBurst(0.5f, 3);
  p->Play();
  for (int i = 0; i < 30; ++i) p->Simulate(0.1f);  // three cycles
  EXPECT_EQ(p->particleCount(), 9);
  EXPECT_TRUE(p->isEmitting());
  // A huge step (a stalled frame, a script) does not spin through its cycles.
  p->rate = 1;
  p->Simulate(1e9f);
  EXPECT_LE(p->particleCount(), p->maxParticles);
  // Values a script may set: no emission from NaN, none past the cap from infinity.
  p->Clear();
  p->bursts.clear();
  p->rate = std::nanf("");
  p->Simulate(0.5f);
  EXPECT_EQ(p->particleCount(), 0);
  p->rate = std::numeric_limits<float>::infinity();
  p->Simulate(std::numeric_limits<float>::infinity());
  p->Simulate(0.5f);
  EXPECT_LE(p->particleCount(), p->maxParticles);
}

TEST_F(ParticleSystemTest, ASeedRepeatsARunAndShapesPlaceTheParticles) {
  auto run = [&](int seed, ParticleShape shape) {
    ParticleSystem* p = Make();
    p->seed = seed;
    p->shape = shape;
    p->radius = 2;
    p->box = {4, 6};
    p->angle = 10;
    p->rate = 0;
    p->AddBurst(0, 50);
    p->Play();
    p->Simulate(0.001f);
    std::vector<ParticleSystem::Particle> out = p->particles();
    Engine::Instance()->Destroy(p->gameObject());
    return out;
  };
  const auto a = run(7, ParticleShape::Circle), b = run(7, ParticleShape::Circle), c = run(8, ParticleShape::Circle);
  ASSERT_EQ(a.size(), 50u);
  bool differs = false;
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].position, b[i].position);
    differs |= !(a[i].position == c[i].position);
    EXPECT_LE(a[i].position.magnitude(), 2.01f);
  }
  EXPECT_TRUE(differs);
  for (const auto& q : run(1, ParticleShape::Box)) {
    EXPECT_LE(std::abs(q.position.x), 2.01f);
    EXPECT_LE(std::abs(q.position.y), 3.01f);
  }
  for (const auto& q : run(1, ParticleShape::Cone)) {
    // Upwards, within 10 degrees of the axis.
    EXPECT_GT(q.velocity.y, 0);
    EXPECT_LE(std::abs(q.velocity.x) / q.velocity.y, std::tan(10.01f * 3.14159265f / 180));
  }
}

TEST_F(ParticleSystemTest, GravityAndColourOverLifeShowInTheDrawnQuads) {
  ParticleSystem* p = Make();
  p->transform()->setPosition({10, 20, 0});
  p->transform()->setLocalScale({2, 2, 1});
  p->shape = ParticleShape::Point;
  p->startSpeed = 0;
  p->startSize = 1;
  p->gravity = 1;
  p->startLifetime = 1;
  p->startColor = {1, 0, 0, 1};
  p->colorOverLifetime = true;
  p->endColor = {0, 0, 1, 0};
  p->rate = 0;
  p->AddBurst(0, 1);
  p->playOnAwake = true;
  Step(1, 0.25f);  // started: born at the object
  Step(1, 0.25f);  // a quarter of its life on
  const DrawItem* d = Engine::Instance()->System<RenderSystem>().nullBackend()->Find("fx");
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->quads.size(), 4u);
  // Fallen 9.81 * 0.25 * 0.25 local units (speed first, then position),
  // drawn twice as large and as far.
  const Vector2 centre = (d->quads[0].position + d->quads[2].position) * 0.5f;
  EXPECT_NEAR(centre.x, 10, 1e-3f);
  EXPECT_NEAR(centre.y, 20 - 2 * 9.81f * 0.0625f, 1e-3f);
  EXPECT_NEAR(d->quads[2].position.x - d->quads[0].position.x, 2, 1e-4f);
  EXPECT_NEAR(d->quads[0].color.r, 0.75f, 1e-4f);
  EXPECT_NEAR(d->quads[0].color.b, 0.25f, 1e-4f);
  EXPECT_NEAR(d->quads[0].color.a, 0.75f, 1e-4f);
}

}  // namespace
}  // namespace skiff
