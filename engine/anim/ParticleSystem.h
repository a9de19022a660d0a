#pragma once
#include <cstdint>
#include <random>
#include <vector>

#include "engine/assets/Texture.h"
#include "engine/render/Renderer.h"

namespace skiff {

enum class ParticleShape { Point, Circle, Cone, Box };

// Particles emitted from a shape at its object, moving at a start speed
// under gravity, drawn as quads (of `texture`, else plain) in world units.
// They live in the object's local space, so moving or scaling the object
// moves or scales them. Emission runs for `duration` seconds of game time
// (again and again when looping): `rate` a second plus the bursts, never
// more than `maxParticles` alive. A seed makes runs repeatable.
class ParticleSystem : public Renderer {
  SKIFF_OBJECT(ParticleSystem)
 public:
  struct Burst {
    float time = 0;  // seconds into each cycle
    int count = 0;
  };

  float duration = 5;
  bool loop = true;
  bool playOnAwake = true;
  float startLifetime = 1;
  float startSpeed = 5;
  float startSize = 1;
  Color startColor{1, 1, 1, 1};
  // When set, the colour goes from startColor to endColor over each life.
  bool colorOverLifetime = false;
  Color endColor{1, 1, 1, 0};
  float rate = 10;  // particles a second
  std::vector<Burst> bursts;
  ParticleShape shape = ParticleShape::Cone;
  float radius = 1;   // Circle, Cone: where particles start
  float angle = 25;   // Cone: degrees off the up axis
  Vector2 box{1, 1};  // Box: the area they start in
  float gravity = 0;  // times 9.81 units a second squared, downwards
  int maxParticles = 1000;
  int seed = 0;
  ObjectRef<Texture> texture;

  void Play();
  void Stop();   // no more emission; living particles play out
  void Clear();  // removes the living particles
  // Advances by `seconds` of game time (the frame does it while playing).
  void Simulate(float seconds);
  void AddBurst(float time, int count) { bursts.push_back({time, count}); }

  bool isPlaying() const { return mPlaying; }
  bool isEmitting() const { return mEmitting; }
  int particleCount() const { return static_cast<int>(mParticles.size()); }
  float time() const { return mTime; }

  void OnStart() override;
  void Update() override;
  bool BuildDraw(DrawItem& out) const override;
  Rect bounds() const override;

  struct Particle {
    Vector2 position;  // local
    Vector2 velocity;
    float age = 0, lifetime = 1, size = 1;
  };
  const std::vector<Particle>& particles() const { return mParticles; }

 private:
  void Emit(int n);
  void Restart();
  float Random01() { return std::uniform_real_distribution<float>(0, 1)(mRandom); }

  std::vector<Particle> mParticles;
  std::mt19937 mRandom;
  bool mPlaying = false, mEmitting = false, mSeeded = false;
  float mTime = 0, mOwed = 0;
  size_t mNextBurst = 0;
};

}  // namespace skiff
