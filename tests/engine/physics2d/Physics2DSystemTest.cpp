/*
 * Steps the engine one fixed step at a time and compares the trigger callbacks it makes with an
 * expected list. Objects are built through one helper that gives each a box and a recorder, and
 * the recorders append to a single log owned by the fixture, so the order of lines is the order of
 * dispatch. A test places boxes, runs a frame, then takes the log, which also empties it for the
 * next comparison. The later tests change or destroy objects between frames or from inside a
 * callback, to pin down who still hears of it.
 */
#include "engine/physics2d/Physics2DSystem.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

using Lines = std::vector<std::string>;

// Writes "<own object> enter|exit <other object>" for every report.
class Recorder : public Behaviour {
 public:
  // Dereferenced without a check, so it has to be set before the first step; Make does so as it
  // adds the component.
  Lines* log = nullptr;
  // Called after the line is logged, so a hook that destroys objects cannot lose the report that
  // triggered it.
  std::function<void(Collider2D&)> onEnter;
  void OnTriggerEnter2D(Collider2D& other) override {
    log->push_back(gameObject()->name() + " enter " + other.gameObject()->name());
    if (onEnter) onEnter(other);
  }
  void OnTriggerExit2D(Collider2D& other) override {
    log->push_back(gameObject()->name() + " exit " + other.gameObject()->name());
  }
};

class Physics2DTest : public test::EngineTest {
 protected:
  // One fixed step per frame.
  void Frame() { Step(1, 0.02f); }

  // The size is the full extent: a door of size 2 at x 5 covers 4..6. The recorder is added
  // whether or not there is a body, so both sides of a pair can report.
  SceneObject* Make(const std::string& name, Vector2 at, Vector2 size, bool trigger, bool body) {
    SceneObject* o = SceneObject::Create(name);
    o->transform()->setPosition({at.x, at.y, 0});
    auto* box = o->AddComponent<BoxCollider2D>();
    box->size = size;
    box->isTrigger = trigger;
    if (body) o->AddComponent<Rigidbody2D>();
    o->AddComponent<Recorder>()->log = &mLog;
    return o;
  }
  SceneObject* Walker(Vector2 at) { return Make("walker", at, {0.5f, 0.5f}, false, true); }
  SceneObject* Door(const std::string& name, Vector2 at) { return Make(name, at, {2, 2}, true, false); }
  // Returns the lines so far and leaves the log empty, so each expectation covers just the frames
  // since the last call.
  Lines Take() { return std::exchange(mLog, {}); }

  Lines mLog;
};

TEST_F(Physics2DTest, PairsReportEnterAndExitToBothSidesOnce) {
  SceneObject* walker = Walker({0, 0});
  Door("door", {5, 0});
  Frame();
  EXPECT_TRUE(Take().empty());
  // The walker is 0.5 wide, so here it spans x 4.25..4.75 and y 0.25..0.75, well inside the door's
  // 4..6 and -1..1.
  walker->transform()->setPosition({4.5f, 0.5f, 0});
  Frame();
  EXPECT_EQ(Take(), (Lines{"walker enter door", "door enter walker"}));
  walker->transform()->setPosition({5.5f, 0, 0});
  Frame();
  Frame();
  EXPECT_TRUE(Take().empty());  // still inside: no repeat
  walker->transform()->setPosition({9, 0, 0});
  Frame();
  EXPECT_EQ(Take(), (Lines{"walker exit door", "door exit walker"}));
  // Reports come from the fixed step only.
  walker->transform()->setPosition({5, 0, 0});
  // The walker is back inside the door, but 0.001 s is too short to complete another fixed step,
  // so nothing is compared or reported yet.
  Step(1, 0.001f);
  EXPECT_TRUE(Take().empty());
}

TEST_F(Physics2DTest, OnlyTriggerPairsWithABodyReport) {
  struct Case {
    const char* name;
    bool triggerA, bodyA, triggerB, bodyB;
    bool reports;
  } cases[] = {
      {"body against trigger", false, true, true, false, true},
      {"trigger body against solid", true, true, false, false, true},
      {"two bodies, one a trigger", false, true, true, true, true},
      {"two solids, one a body", false, true, false, false, false},
      {"two triggers without body", true, false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The boxes span x -0.5..0.5 and 0..1, so they overlap in every case and only the flags decide
    // whether a report comes.
    SceneObject* a = Make("a", {0, 0}, {1, 1}, c.triggerA, c.bodyA);
    SceneObject* b = Make("b", {0.5f, 0}, {1, 1}, c.triggerB, c.bodyB);
    Frame();
    EXPECT_EQ(Take(), (c.reports ? Lines{"a enter b", "b enter a"} : Lines{}));
    DestroyImmediate(a);
    DestroyImmediate(b);
    // Drops whatever the two destructions logged, so that the next case starts with an empty log.
    Take();
  }
  // Two colliders of one object never pair.
  SceneObject* o = Make("o", {0, 0}, {1, 1}, true, true);
  // With a body and two triggers on it the flags would allow a report; what rules it out is the
  // shared owner.
  o->AddComponent<BoxCollider2D>()->isTrigger = true;
  Frame();
  EXPECT_TRUE(Take().empty());
}

TEST_F(Physics2DTest, WorldPositionAndScaleMakeTheBox) {
  // A parent at (10, 0) scaled 2: the child's unit box at offset (0.5, 0)
  // covers x 10..12, y -1..1 in the world.
  SceneObject* parent = SceneObject::Create("parent");
  parent->transform()->setPosition({10, 0, 0});
  parent->transform()->setLocalScale({2, 2, 1});
  SceneObject* area = Make("area", {0, 0}, {1, 1}, true, false);
  // False keeps the local position (0, 0), so the area moves to the parent's origin. Its centre
  // becomes 10 + 0.5 * 2 = 11 and its half width 0.5 * 2 = 1, which gives x 10..12.
  area->transform()->SetParent(parent->transform(), false);
  area->GetComponent<BoxCollider2D>()->offset = {0.5f, 0};
  // The probe reaches 0.1 to each side. At x 12.05 it starts at 11.95 and overlaps; at 12.1 it
  // starts at 12, the area's edge, and touching does not count.
  SceneObject* probe = Make("probe", {12.2f, 0}, {0.2f, 0.2f}, false, true);
  struct Case {
    Vector2 at;
    bool inside;
  } cases[] = {{{12.2f, 0}, false}, {{12.05f, 0}, true}, {{9.95f, 0.5f}, true}, {{9.8f, 0}, false},
               {{11, 1.2f}, false}, {{11, 1.05f}, true}, {{12.1f, 0}, false}};  // the last only shares an edge
  // Carries the state from one case to the next. Reports mark changes, so two cases in a row on
  // the same side of the edge must log nothing; reordering the cases changes what each one
  // expects.
  bool in = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at);
    probe->transform()->setPosition({c.at.x, c.at.y, 0});
    Frame();
    const Lines got = Take();
    if (c.inside == in)
      EXPECT_TRUE(got.empty());
    else
      EXPECT_EQ(got, (c.inside ? Lines{"area enter probe", "probe enter area"}
                               : Lines{"area exit probe", "probe exit area"}));
    in = c.inside;
  }
  // A size change counts from the next step.
  probe->transform()->setPosition({13, 0, 0});
  Frame();
  Take();
  // At x 13 the probe starts at 12.9, beyond the old edge at 12 but within the new one at 13, so
  // the size alone causes the enter.
  area->GetComponent<BoxCollider2D>()->size = {2, 1};  // now x 9..13
  Frame();
  EXPECT_EQ(Take(), (Lines{"area enter probe", "probe enter area"}));
}

TEST_F(Physics2DTest, FixedCollidersFollowTheirTransform) {
  Walker({0, 0});
  SceneObject* door = Door("door", {5, 0});
  Frame();
  // The door has no body, yet its new place counts: it now covers x -0.5..1.5, over the walker
  // that never moved.
  door->transform()->setPosition({0.5f, 0, 0});
  Frame();
  EXPECT_EQ(Take(), (Lines{"walker enter door", "door enter walker"}));
  door->transform()->setPosition({-5, 0, 0});
  Frame();
  EXPECT_EQ(Take(), (Lines{"walker exit door", "door exit walker"}));
}

TEST_F(Physics2DTest, LeavingMidOverlapReportsTheExits) {
  struct Case {
    const char* name;
    std::function<void(SceneObject* walker, SceneObject* door)> leave;
    // The lines differ by who can still be called. An object that is inactive or destroyed does
    // not hear its own exit, while one that merely lost its collider, body or trigger flag still
    // has a live recorder and does.
    Lines exits;
  } cases[] = {
      {"collider disabled",
       [](SceneObject*, SceneObject* d) { d->GetComponent<BoxCollider2D>()->setEnabled(false); },
       {"walker exit door", "door exit walker"}},
      {"object deactivated", [](SceneObject*, SceneObject* d) { d->SetActive(false); }, {"walker exit door"}},
      {"collider destroyed",
       [](SceneObject*, SceneObject* d) { Destroy(d->GetComponent<BoxCollider2D>()); },
       {"walker exit door", "door exit walker"}},
      {"object destroyed", [](SceneObject*, SceneObject* d) { Destroy(d); }, {"walker exit door"}},
      {"object destroyed at once", [](SceneObject*, SceneObject* d) { DestroyImmediate(d); }, {"walker exit door"}},
      {"walker destroyed", [](SceneObject* w, SceneObject*) { Destroy(w); }, {"door exit walker"}},
      {"body disabled",
       [](SceneObject* w, SceneObject*) { w->GetComponent<Rigidbody2D>()->setEnabled(false); },
       {"walker exit door", "door exit walker"}},
      {"isTrigger cleared",
       [](SceneObject*, SceneObject* d) { d->GetComponent<BoxCollider2D>()->isTrigger = false; },
       {"walker exit door", "door exit walker"}},
      {"position not finite",
       [](SceneObject* w, SceneObject*) {
         // A position that is not a number ends the overlap just as walking away does, and since
         // both objects are still alive both hear the exit.
         w->transform()->setPosition({std::numeric_limits<float>::quiet_NaN(), 0, 0});
       },
       {"walker exit door", "door exit walker"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject* walker = Walker({0, 0});
    SceneObject* door = Door("door", {0.5f, 0});
    Frame();
    ASSERT_EQ(Take().size(), 2u);
    // Held by reference: a case may destroy either.
    const ObjectRef<SceneObject> refs[] = {walker, door};
    c.leave(walker, door);
    Frame();
    // The second frame shows that the exits come once and are not repeated.
    Frame();
    EXPECT_EQ(Take(), c.exits);
    // A reference to an object the case destroyed gives null here, so only the survivors are
    // removed.
    for (const ObjectRef<SceneObject>& o : refs)
      if (o.get()) DestroyImmediate(o.get());
    Take();
    // Nothing may stay registered, whichever way the pair was taken apart; a leftover box would
    // also pair with the objects of the next case.
    EXPECT_EQ(mEngine->System<Physics2DSystem>().colliderCount(), 0u);
  }
}

TEST_F(Physics2DTest, ComingBackAfterLeavingEntersAgain) {
  SceneObject* walker = Walker({0, 0});
  SceneObject* door = Door("door", {0.5f, 0});
  Frame();
  Take();
  // The door is inactive when the overlap ends, so only the walker hears the exit. Once active
  // again it counts as a new arrival and both sides hear the enter.
  door->SetActive(false);
  Frame();
  door->SetActive(true);
  Frame();
  EXPECT_EQ(Take(), (Lines{"walker exit door", "walker enter door", "door enter walker"}));
  // An infinite position takes the walker out of the overlap but leaves it active, so this time
  // both sides hear the exit.
  walker->transform()->setPosition({std::numeric_limits<float>::infinity(), 0, 0});
  Frame();
  walker->transform()->setPosition({0, 0, 0});
  Frame();
  EXPECT_EQ(Take(), (Lines{"walker exit door", "door exit walker", "walker enter door", "door enter walker"}));
}

TEST_F(Physics2DTest, HooksThatDestroyDoNotBreakTheDispatch) {
  // Three doors over the walker; the first door's enter hook destroys the
  // walker. Destroy: the others still hear the enter, then all the exit
  // when the walker goes at the frame's end.
  {
    SceneObject* walker = Walker({0, 0});
    SceneObject* d1 = Door("d1", {0.2f, 0});
    Door("d2", {-0.2f, 0});
    Door("d3", {0, 0.2f});
    // Destroy takes effect at the frame's end, so the walker's collider is still there while the
    // remaining pairs are reported. The walker itself hears nothing after this call, which is why
    // the log has no "walker enter d2".
    d1->GetComponent<Recorder>()->onEnter = [walker](Collider2D&) { Destroy(walker); };
    Frame();
    EXPECT_EQ(Take(), (Lines{"walker enter d1", "d1 enter walker", "d2 enter walker", "d3 enter walker",
                             "d1 exit walker", "d2 exit walker", "d3 exit walker"}));
    Frame();
    EXPECT_TRUE(Take().empty());
    for (const char* n : {"d1", "d2", "d3"}) DestroyImmediate(SceneObject::Find(n));
  }
  // DestroyImmediate: the pair that entered exits at once; pairs not yet
  // reported end unheard; nothing reaches the removed walker.
  {
    SceneObject* walker = Walker({0, 0});
    SceneObject* d1 = Door("d1", {0.2f, 0});
    Door("d2", {-0.2f, 0});
    // Here the walker is gone before the hook returns, so the exit of d1 follows its enter
    // directly, and d2, whose enter had not been sent, gets neither line.
    d1->GetComponent<Recorder>()->onEnter = [walker](Collider2D&) { DestroyImmediate(walker); };
    Frame();
    Frame();
    EXPECT_EQ(Take(), (Lines{"walker enter d1", "d1 enter walker", "d1 exit walker"}));
    // The two doors remain; the walker's collider has been taken out.
    EXPECT_EQ(mEngine->System<Physics2DSystem>().colliderCount(), 2u);
  }
}

TEST_F(Physics2DTest, HooksMayAddAndMoveColliders) {
  SceneObject* walker = Walker({0, 0});
  SceneObject* door = Door("door", {0.5f, 0});
  door->GetComponent<Recorder>()->onEnter = [this](Collider2D&) {
    // The name check keeps it to one extra door however often the hook runs.
    if (!SceneObject::Find("late")) Door("late", {-0.5f, 0});
  };
  Frame();
  EXPECT_EQ(Take(), (Lines{"walker enter door", "door enter walker"}));
  // The door made inside the hook was not paired in that same step; its enter comes with the next
  // one.
  Frame();
  EXPECT_EQ(Take(), (Lines{"walker enter late", "late enter walker"}));
  Physics2DSystem& physics = mEngine->System<Physics2DSystem>();
  // The query gives the walker's current overlaps, the original door and the late one, not just
  // those that began in the last step.
  EXPECT_EQ(physics.Overlaps(walker->GetComponent<BoxCollider2D>()).size(), 2u);
}

}  // namespace
}  // namespace skiff
