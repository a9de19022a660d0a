/*
 * Simulates particles in the object's local space and turns each living one into a coloured quad.
 * Update passes the frame's game time to Simulate, which ages, moves and removes the living, then
 * walks the emission cycle and has Emit append new ones to mParticles. Two flags steer this:
 * mEmitting allows new particles, while mPlaying keeps Update stepping until the last one has
 * died. Play has to come before anything is emitted, because it seeds the generator, sorts the
 * bursts and sets both flags.
 */
#include "engine/anim/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace skiff {

SKIFF_DEFINE_TYPE(ParticleSystem, Renderer::StaticType()) {
  t.describe("Particles emitted from a shape and drawn as quads.");
  t.field("duration", &ParticleSystem::duration, "Seconds of one emission cycle.");
  t.field("loop", &ParticleSystem::loop, "Whether the cycle starts again.");
  t.field("playOnAwake", &ParticleSystem::playOnAwake, "Whether it plays when it starts.");
  t.field("startLifetime", &ParticleSystem::startLifetime, "Seconds each particle lives.");
  t.field("startSpeed", &ParticleSystem::startSpeed, "Units a second each particle starts with.");
  t.field("startSize", &ParticleSystem::startSize, "Side of each particle's quad, in local units.");
  t.field("startColor", &ParticleSystem::startColor, "Colour at birth.");
  t.field("colorOverLifetime", &ParticleSystem::colorOverLifetime, "Whether the colour goes to endColor.");
  t.field("endColor", &ParticleSystem::endColor, "Colour at death when colorOverLifetime is set.");
  t.field("rate", &ParticleSystem::rate, "Particles emitted a second.");
  t.field("shape", &ParticleSystem::shape, "A ParticleShape value.");
  t.field("radius", &ParticleSystem::radius, "Circle and cone radius.");
  t.field("angle", &ParticleSystem::angle, "Cone angle off the up axis, in degrees.");
  t.field("box", &ParticleSystem::box, "Box size.");
  t.field("gravity", &ParticleSystem::gravity, "Gravity in multiples of 9.81 units a second squared.");
  t.field("maxParticles", &ParticleSystem::maxParticles, "Most particles alive at once.");
  t.field("seed", &ParticleSystem::seed, "Seed of the random numbers.");
  t.field("texture", &ParticleSystem::texture, "The texture of each quad; nil: plain.");
  t.readOnly("isPlaying", &ParticleSystem::isPlaying, "Whether it plays.");
  t.readOnly("isEmitting", &ParticleSystem::isEmitting, "Whether it emits.");
  t.readOnly("particleCount", &ParticleSystem::particleCount, "Particles alive.");
  t.readOnly("time", &ParticleSystem::time, "Seconds into the current cycle.");
  t.method("Play", &ParticleSystem::Play, "Starts emitting from the start of a cycle.");
  t.method("Stop", &ParticleSystem::Stop, "Stops emitting; living particles play out.");
  t.method("Clear", &ParticleSystem::Clear, "Removes the living particles.");
  t.method("Simulate", &ParticleSystem::Simulate, "Advances by seconds of game time.").params("seconds");
  t.method("AddBurst", &ParticleSystem::AddBurst, "Emits count particles at time into each cycle.")
      .params("time", "count");
}

namespace {
// Past this, a frame's worth of emission is not worth owing.
constexpr int kMaxCap = 100000;
}  // namespace

void ParticleSystem::OnStart() {
  if (playOnAwake && !mPlaying) Play();
}

// Rewinds the cycle but leaves living particles alone. Simulate walks bursts with mNextBurst and
// stops at the first one still to come, so the list has to be in time order; bursts of equal time
// keep their order.
void ParticleSystem::Restart() {
  mTime = 0;
  mOwed = 0;
  mNextBurst = 0;
  std::stable_sort(bursts.begin(), bursts.end(), [](const Burst& a, const Burst& b) { return a.time < b.time; });
}

void ParticleSystem::Play() {
  // Seeding happens on the first Play only, so a later Play goes on with the random sequence, and
  // a seed set after that has no effect.
  if (!mSeeded) {
    mRandom.seed(static_cast<uint32_t>(seed));
    mSeeded = true;
  }
  Restart();
  mPlaying = mEmitting = true;
  // Bursts at time 0 come with the first step.
}

void ParticleSystem::Stop() { mEmitting = false; }

void ParticleSystem::Clear() { mParticles.clear(); }

void ParticleSystem::Update() {
  if (mPlaying) Simulate(Time::deltaTime());
}

// Appends up to n particles, cut to the room left under the cap. With maxParticles 1000, 995 alive
// and n 20, five are born and fifteen are dropped, not owed. A cap lowered below the number alive
// makes n negative, and the loop does not run.
void ParticleSystem::Emit(int n) {
  const int cap = std::clamp(maxParticles, 0, kMaxCap);
  n = std::min(n, cap - static_cast<int>(mParticles.size()));
  constexpr float kPi = std::numbers::pi_v<float>;
  for (int i = 0; i < n; ++i) {
    Particle p;
    Vector2 dir{0, 1};
    switch (shape) {
      case ParticleShape::Point: {
        const float a = Random01() * 2 * kPi;
        dir = {std::cos(a), std::sin(a)};
        break;
      }
      case ParticleShape::Circle: {
        const float a = Random01() * 2 * kPi;
        dir = {std::cos(a), std::sin(a)};
        // The square root spreads the points evenly over the disc: a random 0.25 lands at half the
        // radius, inside which lies a quarter of the area.
        p.position = dir * (radius * std::sqrt(Random01()));
        break;
      }
      case ParticleShape::Cone: {
        // Maps the random number to -angle..+angle: with angle 25, 0.5 gives 0 and 0.75 gives 12.5
        // degrees. Sine goes to x because the angle is measured from the up axis.
        const float a = (Random01() * 2 - 1) * angle * kPi / 180;
        dir = {std::sin(a), std::cos(a)};
        p.position = {(Random01() * 2 - 1) * radius, 0};
        break;
      }
      case ParticleShape::Box:
        p.position = {(Random01() - 0.5f) * box.x, (Random01() - 0.5f) * box.y};
        break;
    }
    p.velocity = dir * startSpeed;
    p.lifetime = std::max(startLifetime, 0.0f);
    p.size = startSize;
    mParticles.push_back(p);
  }
}

void ParticleSystem::Simulate(float seconds) {
  // Written as a negation so that NaN is turned away along with zero and negative time.
  if (!(seconds > 0)) return;
  // Age and move the living first, so that new ones start where they are born.
  const float g = gravity * 9.81f;
  for (Particle& p : mParticles) {
    p.age += seconds;
    // Velocity changes first, so the move uses the new speed: at 5 up, gravity 1 and a step of
    // 0.1, velocity becomes 4.019 and the particle rises 0.4019.
    p.velocity.y -= g * seconds;
    p.position = p.position + p.velocity * seconds;
  }
  std::erase_if(mParticles, [](const Particle& p) { return p.age >= p.lifetime; });
  if (!mEmitting) {
    if (mParticles.empty()) mPlaying = false;
    return;
  }
  // The floor keeps a duration of 0 from giving steps of length 0, with which the loop would not
  // end.
  const float cycle = std::max(duration, 0.001f);
  float left = seconds;
  // Cuts the time into pieces that end at a cycle boundary. With duration 5, mTime 4.9 and 0.3
  // seconds, the first pass covers 0.1 and the second 0.2 of the next cycle, so a burst at 0.1
  // fires in the second.
  while (left > 0 && mEmitting) {
    const bool toEnd = left >= cycle - mTime;
    const float step = toEnd ? cycle - mTime : left;
    // At the boundary this is cycle itself, since mTime + step could round to just below it and
    // miss the wrap.
    const float end = toEnd ? cycle : mTime + step;
    for (; mNextBurst < bursts.size() && bursts[mNextBurst].time <= end; ++mNextBurst)
      Emit(std::max(bursts[mNextBurst].count, 0));
    mOwed += (rate > 0 ? rate : 0.0f) * step;  // NaN from a script emits nothing
    // Fractions carry over: at rate 10 and 0.25 seconds, 2.5 are owed, 2 come out and 0.5 stays
    // for the next step. The minimum keeps the value within int range for the cast.
    const int whole = static_cast<int>(std::min(mOwed, static_cast<float>(kMaxCap)));
    mOwed -= static_cast<float>(whole);
    Emit(whole);
    mTime = end;
    left -= step;
    if (mTime >= cycle) {
      if (loop) {
        mTime = 0;
        mNextBurst = 0;
      } else {
        mEmitting = false;
      }
    }
    // A long step of a looping system would spin here: one cycle is enough.
    if (loop && left > cycle) left = std::fmod(left, cycle);
  }
}

bool ParticleSystem::BuildDraw(DrawItem& out) const {
  if (mParticles.empty()) return false;
  const Matrix4x4 m = transform()->localToWorldMatrix();
  out.space = DrawSpace::World;
  out.color = startColor;
  out.alpha = startColor.a;
  out.texture = texture;
  out.quads.reserve(mParticles.size() * 4);
  for (const Particle& p : mParticles) {
    // A lifetime of 0 counts as fully aged, which avoids dividing by zero. Age 0.5 of lifetime 2
    // gives 0.25, so an alpha going from 1 to 0 is then 0.75.
    const float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1;
    const Color& a = startColor;
    const Color& b = endColor;
    const Color c = colorOverLifetime ? Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                                              a.a + (b.a - a.a) * t}
                                      : a;
    const float h = p.size / 2;
    const Vector2 corners[4] = {m.MultiplyPoint({p.position.x - h, p.position.y - h, 0}).xy(),
                                m.MultiplyPoint({p.position.x - h, p.position.y + h, 0}).xy(),
                                m.MultiplyPoint({p.position.x + h, p.position.y + h, 0}).xy(),
                                m.MultiplyPoint({p.position.x + h, p.position.y - h, 0}).xy()};
    out.AddQuad(corners, {0, 0, 1, 1}, c);
  }
  out.rect = bounds();
  return true;
}

Rect ParticleSystem::bounds() const {
  const Matrix4x4 m = transform()->localToWorldMatrix();
  // With nothing alive the rectangle has no size and sits at the object's position.
  if (mParticles.empty()) {
    const Vector3 pos = transform()->position();
    return {pos.x, pos.y, 0, 0};
  }
  std::vector<Vector3> pts;
  pts.reserve(mParticles.size() * 2);
  for (const Particle& p : mParticles) {
    const float h = p.size / 2;
    pts.push_back(m.MultiplyPoint({p.position.x - h, p.position.y - h, 0}));
    pts.push_back(m.MultiplyPoint({p.position.x + h, p.position.y + h, 0}));
  }
  return BoundsXY(pts.data(), static_cast<int>(pts.size()));
}

}  // namespace skiff
