#pragma once
// The 2D overlap physics: every enabled collider on an active object is a
// Box2D sensor; each fixed step puts the bodies at their transforms, steps
// the world and reports trigger pairs that began or ended overlapping.
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

class b2World;
class b2Body;
class b2Fixture;

namespace skiff {

class Collider2D;

class Physics2DSystem : public EngineSystem {
 public:
  explicit Physics2DSystem(Engine& engine);
  ~Physics2DSystem() override;

  // Colliders enter when enabled on an active object and leave when that
  // ends (disabled, deactivated, destroyed). Leaving mid-overlap reports
  // the exits at once, while the collider still exists.
  void Add(Collider2D* c);
  void Remove(Collider2D* c);

  // One fixed step: sync bodies, step, then report exits and enters to the
  // behaviours of both objects of each pair (the engine calls it in the
  // fixed phase).
  void Step();

  // The colliders `c` overlaps in a reported pair now.
  std::vector<Collider2D*> Overlaps(const Collider2D* c) const;
  size_t colliderCount() const { return mEntries.size(); }

 private:
  struct Entry {
    ObjectRef<Collider2D> collider;
    const Collider2D* key = nullptr;  // identity only, never read through
    int id = 0;                       // the collider's instance id
    b2Body* body = nullptr;
    b2Fixture* fixture = nullptr;
    bool dynamic = false;
    bool trigger = false;
    Vector2 position;
    float angle = 0;
    Vector2 centre, half;
  };
  // An overlapping pair, ids ascending; `entered` once its enter went out.
  struct Pair {
    int idA, idB;
    ObjectRef<Collider2D> a, b;
    bool entered = false;
    bool operator<(const Pair& o) const { return idA != o.idA ? idA < o.idA : idB < o.idB; }
    bool operator==(const Pair& o) const { return idA == o.idA && idB == o.idB; }
  };
  void Sync(Entry& e, Collider2D& c);
  void DropBody(Entry& e);
  void RemoveAt(size_t index);
  bool IsCurrent(const Pair& p) const;
  void Report(const Pair& p, bool enter);
  void Deliver(const ObjectRef<Collider2D>& self, const ObjectRef<Collider2D>& other, bool enter, const Pair* pair);

  std::unique_ptr<b2World> mWorld;
  std::vector<std::unique_ptr<Entry>> mEntries;
  std::vector<Pair> mPairs;  // sorted
  // Kept across steps so that steady steps do not allocate.
  std::vector<Pair> mNext, mExits, mEnters;
};

}  // namespace skiff
