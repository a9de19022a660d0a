/*
 * Taps toggles and sets them from code, alone and in a group, and checks their state, their check
 * marks and the order of their events. Each toggle's listener writes its name and new state to a
 * shared log, and reading the log empties it, so an expectation covers just the events since the
 * previous read.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/ToggleGroup.h"
#include "tests/engine/ui/ControlsFixture.h"

namespace skiff {
namespace {

class ToggleTest : public test::ControlsTest {
 protected:
  Toggle* MakeToggle(const std::string& name, Vector2 at, bool on) {
    auto* t = MakeControl<Toggle>(name, at);
    t->graphic = MakeImage(name + "Check", at, {20, 20}, t->transform());
    // The check lies over the toggle's centre, where the taps land, and must not be what they hit.
    t->graphic->raycastTarget = false;
    // Set before the listener is added and without notifying, so the log starts empty.
    t->SetIsOnWithoutNotify(on);
    t->onValueChanged.AddListener([this, name](bool v) { log.push_back(name + (v ? " on" : " off")); });
    return t;
  }
  std::vector<std::string> Taken() { return std::exchange(log, {}); }
  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(ToggleTest, ATapFlipsItAndTheCheckMarkFollows) {
  Toggle* t = MakeToggle("Sound", {100, 100}, false);
  Step();
  EXPECT_FALSE(t->graphic->enabled());
  Tap({100, 100});
  EXPECT_TRUE(t->isOn());
  EXPECT_TRUE(t->graphic->enabled());
  Tap({100, 100});
  EXPECT_EQ(Taken(), (Log{"Sound on", "Sound off"}));
  t->setIsOn(false);  // no change, no event
  t->SetIsOnWithoutNotify(true);
  EXPECT_TRUE(t->graphic->enabled());
  EXPECT_TRUE(Taken().empty());
}

TEST_F(ToggleTest, AGroupKeepsOneOnAndSwitchesOffOnlyWhenAllowed) {
  auto* g = SceneObject::Create("Group", root->transform(), true)->AddComponent<ToggleGroup>();
  Toggle* a = MakeToggle("A", {100, 100}, false);
  Toggle* b = MakeToggle("B", {300, 100}, false);
  Toggle* c = MakeToggle("C", {500, 100}, false);
  for (Toggle* t : {a, b, c}) t->setGroup(g);
  Step();
  EXPECT_EQ(Taken(), (Log{"A on"})) << "a group that may not be empty turns its first toggle on";
  Tap({300, 100});
  // The old toggle reports off before the new one reports on.
  EXPECT_EQ(Taken(), (Log{"A off", "B on"}));
  Tap({300, 100});
  EXPECT_TRUE(b->isOn()) << "the one that is on stays on";
  EXPECT_TRUE(Taken().empty());
  EXPECT_EQ(g->ActiveToggles(), (std::vector<Toggle*>{b}));

  g->allowSwitchOff = true;
  Tap({300, 100});
  EXPECT_EQ(Taken(), (Log{"B off"}));
  EXPECT_FALSE(g->AnyTogglesOn());
  // Joining a group with a toggle that is on turns the others off.
  c->setIsOn(true);
  // D is already on when it joins. The log then holds C going off but nothing from D, whose own
  // state did not change.
  Toggle* d = MakeToggle("D", {700, 100}, true);
  d->setGroup(g);
  EXPECT_EQ(Taken(), (Log{"C on", "C off"}));
  EXPECT_EQ(g->ActiveToggles(), (std::vector<Toggle*>{d}));
  // A destroyed toggle leaves its group.
  DestroyImmediate(d->gameObject());
  EXPECT_FALSE(g->AnyTogglesOn());
  g->allowSwitchOff = false;
  a->setIsOn(true);
  // This empties the group and reports it even though allowSwitchOff is false.
  g->SetAllTogglesOff();
  EXPECT_EQ(Taken(), (Log{"A on", "A off"}));
}

}  // namespace
}  // namespace skiff
