#include "engine/physics2d/Physics2DSystem.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <box2d/box2d.h>

#include "engine/core/Guard.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Rigidbody2D.h"

namespace skiff {

namespace {
// Box2D pads polygons with a skin and counts shapes within it as touching.
// The boxes here are exact but for a thousandth of a unit taken off each
// side, so that boxes that merely share an edge do not overlap.
constexpr float SKIN = 1e-3f;
// Past this, sums in the broad phase could overflow to infinity.
constexpr float MAX_COORD = 1e15f;

bool Usable(float v) { return std::isfinite(v) && std::fabs(v) < MAX_COORD; }

float AngleZ(Quaternion q) { return std::atan2(2 * (q.w * q.z + q.x * q.y), 1 - 2 * (q.y * q.y + q.z * q.z)); }
}  // namespace

Physics2DSystem::Physics2DSystem(Engine& engine) : mWorld(std::make_unique<b2World>(b2Vec2(0, 0))) {
  engine.AddHook(FramePhase::FixedStep, "Physics2D", [this] { Step(); });
}

Physics2DSystem::~Physics2DSystem() = default;

void Physics2DSystem::Add(Collider2D* c) {
  if (!c) return;
  for (const auto& e : mEntries)
    if (e->key == c && e->collider.get() == c) return;
  auto e = std::make_unique<Entry>();
  e->collider = c;
  e->key = c;
  e->id = c->GetInstanceID();
  mEntries.push_back(std::move(e));
}

void Physics2DSystem::Remove(Collider2D* c) {
  for (size_t i = 0; i < mEntries.size(); ++i)
    if (mEntries[i]->key == c) {
      RemoveAt(i);
      return;
    }
}

void Physics2DSystem::DropBody(Entry& e) {
  if (e.body) mWorld->DestroyBody(e.body);
  e.body = nullptr;
  e.fixture = nullptr;
}

void Physics2DSystem::RemoveAt(size_t index) {
  std::unique_ptr<Entry> e = std::move(mEntries[index]);
  mEntries.erase(mEntries.begin() + static_cast<std::ptrdiff_t>(index));
  DropBody(*e);
  // Its pairs end now; both sides hear of it while the collider still
  // exists (only behaviours that are alive and active are called). A pair
  // whose enter never went out ends unheard.
  std::vector<Pair> ended;
  std::erase_if(mPairs, [&](const Pair& p) {
    if (p.idA != e->id && p.idB != e->id) return false;
    if (p.entered) ended.push_back(p);
    return true;
  });
  for (const Pair& p : ended) Report(p, false);
}

void Physics2DSystem::Sync(Entry& e, Collider2D& c) {
  Transform* t = c.transform();
  Rigidbody2D* rb = c.GetComponent<Rigidbody2D>();
  const bool dynamic = rb && rb->hooksLive() && rb->isActiveAndEnabled();
  e.trigger = c.isTrigger;

  Vector2 centre, size;
  const bool shaped = c.LocalBox(centre, size);
  const Vector3 p = t->position();
  const Vector3 s = t->lossyScale();
  const float angle = AngleZ(t->rotation());
  centre = Vector2::Scale(centre, {s.x, s.y});
  Vector2 half{std::fabs(size.x * s.x) * 0.5f - SKIN, std::fabs(size.y * s.y) * 0.5f - SKIN};
  const bool usable = shaped && Usable(p.x) && Usable(p.y) && std::isfinite(angle) && Usable(centre.x) &&
                      Usable(centre.y) && Usable(half.x) && Usable(half.y) && half.x > 0 && half.y > 0;
  if (!usable) {
    // No shape, a shape too small to overlap, or a transform scripts broke:
    // nothing to overlap until it is sound again.
    DropBody(e);
    return;
  }
  if (!e.body) {
    b2BodyDef def;
    def.type = dynamic ? b2_dynamicBody : b2_staticBody;
    def.position.Set(p.x, p.y);
    def.angle = angle;
    def.gravityScale = 0;
    def.allowSleep = false;
    def.awake = true;
    e.body = mWorld->CreateBody(&def);
    e.dynamic = dynamic;
    e.position = p.xy();
    e.angle = angle;
  } else {
    if (e.dynamic != dynamic) {
      e.body->SetType(dynamic ? b2_dynamicBody : b2_staticBody);
      e.dynamic = dynamic;
    }
    // Moving bodies are put at their transform every step; fixed ones only
    // when it moved.
    if (dynamic || e.position != p.xy() || e.angle != angle) {
      e.body->SetTransform(b2Vec2(p.x, p.y), angle);
      e.position = p.xy();
      e.angle = angle;
    }
    if (dynamic) {
      e.body->SetLinearVelocity(b2Vec2(0, 0));
      e.body->SetAngularVelocity(0);
      e.body->SetAwake(true);
    }
  }
  if (e.fixture && (e.centre != centre || e.half != half)) {
    e.body->DestroyFixture(e.fixture);
    e.fixture = nullptr;
  }
  if (!e.fixture) {
    b2PolygonShape box;
    box.SetAsBox(half.x, half.y, b2Vec2(centre.x, centre.y), 0);
    box.m_radius = 0;
    b2FixtureDef fd;
    fd.shape = &box;
    fd.isSensor = true;
    fd.density = 1;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(&e);
    e.fixture = e.body->CreateFixture(&fd);
    e.centre = centre;
    e.half = half;
  }
}

void Physics2DSystem::Step() {
  // Colliders destroyed since the last step leave first (their exits go out
  // now, while they still exist).
  for (size_t i = 0; i < mEntries.size();) {
    Collider2D* c = mEntries[i]->collider.get();
    if (!c || c->IsDestroyed() || !c->isActiveAndEnabled()) {
      RemoveAt(i);
      continue;
    }
    ++i;
  }
  for (const auto& e : mEntries) Sync(*e, *e->collider.get());
  const float dt = Engine::Instance() ? Engine::Instance()->time().fixedDeltaTime : 0.02f;
  mWorld->Step(dt > 0 ? dt : 0.02f, 1, 1);

  // The pairs overlapping now, from the world's contacts after the step.
  mNext.clear();
  for (b2Contact* k = mWorld->GetContactList(); k; k = k->GetNext()) {
    if (!k->IsTouching() || !k->IsEnabled()) continue;
    auto* a = reinterpret_cast<Entry*>(k->GetFixtureA()->GetUserData().pointer);
    auto* b = reinterpret_cast<Entry*>(k->GetFixtureB()->GetUserData().pointer);
    if (!a || !b || (!a->trigger && !b->trigger) || (!a->dynamic && !b->dynamic)) continue;
    Collider2D* ca = a->collider.get();
    Collider2D* cb = b->collider.get();
    if (!ca || !cb || ca->gameObject() == cb->gameObject()) continue;
    if (a->id > b->id) std::swap(a, b);
    mNext.push_back({a->id, b->id, a->collider, b->collider});
  }
  std::sort(mNext.begin(), mNext.end());
  mNext.erase(std::unique(mNext.begin(), mNext.end()), mNext.end());
  mExits.clear();
  mEnters.clear();
  std::set_difference(mPairs.begin(), mPairs.end(), mNext.begin(), mNext.end(), std::back_inserter(mExits));
  std::set_difference(mNext.begin(), mNext.end(), mPairs.begin(), mPairs.end(), std::back_inserter(mEnters));
  // Pairs that go on keep their state.
  for (auto old = mPairs.begin(); Pair & p : mNext) {
    while (old != mPairs.end() && *old < p) ++old;
    if (old != mPairs.end() && *old == p) p.entered = old->entered;
  }
  mPairs.swap(mNext);
  if (mExits.empty() && mEnters.empty()) return;
  // Hooks may add, remove or destroy colliders (and so reach Add and
  // Remove again): the reports go from copies.
  const std::vector<Pair> exits = mExits, enters = mEnters;
  for (const Pair& p : exits) Report(p, false);
  for (const Pair& p : enters) Report(p, true);
}

bool Physics2DSystem::IsCurrent(const Pair& p) const { return std::binary_search(mPairs.begin(), mPairs.end(), p); }

void Physics2DSystem::Report(const Pair& p, bool enter) {
  if (enter) {
    auto it = std::lower_bound(mPairs.begin(), mPairs.end(), p);
    if (it == mPairs.end() || !(*it == p)) return;
    it->entered = true;
  }
  Deliver(p.a, p.b, enter, enter ? &p : nullptr);
  Deliver(p.b, p.a, enter, enter ? &p : nullptr);
}

void Physics2DSystem::Deliver(const ObjectRef<Collider2D>& self, const ObjectRef<Collider2D>& other, bool enter,
                              const Pair* pair) {
  Collider2D* own = self.get();
  if (!own || !other.get()) return;
  SceneObject* obj = own->gameObject();
  if (obj->IsDestroyed() || !obj->activeInHierarchy()) return;
  std::vector<ObjectRef<Behaviour>> targets;
  for (const auto& comp : obj->components())
    if (auto* b = dynamic_cast<Behaviour*>(comp.get())) targets.emplace_back(b);
  for (const ObjectRef<Behaviour>& ref : targets) {
    // A hook before this one may have ended the pair (then its exit went
    // out already), destroyed the other collider or this behaviour.
    if (pair && !IsCurrent(*pair)) return;
    Collider2D* o = other.get();
    if (!o) return;
    Behaviour* b = ref.get();
    if (!b || !b->hooksLive() || !b->isActiveAndEnabled()) continue;
    if (enter)
      GuardHook(b, "OnTriggerEnter2D", [&] { b->OnTriggerEnter2D(*o); });
    else
      GuardHook(b, "OnTriggerExit2D", [&] { b->OnTriggerExit2D(*o); });
  }
}

std::vector<Collider2D*> Physics2DSystem::Overlaps(const Collider2D* c) const {
  std::vector<Collider2D*> out;
  if (!c) return out;
  const int id = c->GetInstanceID();
  for (const Pair& p : mPairs) {
    const ObjectRef<Collider2D>& o = p.idA == id ? p.b : p.idB == id ? p.a : ObjectRef<Collider2D>();
    if (Collider2D* x = o.get()) out.push_back(x);
  }
  return out;
}

}  // namespace skiff
