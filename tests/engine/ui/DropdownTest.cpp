/*
 * Drives a dropdown by taps at screen pixels and by direct calls, and checks the rows it opens,
 * the blocker behind them, the value chosen and the clean-up. A listener appends each reported
 * value to a list in the fixture, so the tests see how often a change was reported as well as the
 * result. The dropdown's own type also counts the rows made, over all openings.
 */
#include "engine/ui/Dropdown.h"

#include "tests/engine/ui/ControlsFixture.h"

namespace skiff {
namespace {

// Counts the item views it makes, to show the creation step is virtual.
class CountingDropdown : public Dropdown {
  SKIFF_OBJECT(CountingDropdown)
 public:
  int made = 0;

 protected:
  DropdownItem* CreateItem(DropdownItem& itemTemplate) override {
    ++made;
    return Dropdown::CreateItem(itemTemplate);
  }
};
SKIFF_DEFINE_TYPE(CountingDropdown, Dropdown::StaticType()) {}

class DropdownTest : public test::ControlsTest {
 protected:
  test::TestTypes mTypes{CountingDropdown::StaticType()};

  CountingDropdown* MakeDropdown() {
    auto* d = test::BuildDropdown<CountingDropdown>(root->transform());
    d->AddOptions({"Sword", "Shield", "Bow"});
    d->onValueChanged.AddListener([this](int v) { chosen.push_back(v); });
    return d;
  }
  std::vector<int> chosen;
};

using Names = std::vector<std::string>;

TEST_F(DropdownTest, ATapOpensTheListAboveABlockerAndAnItemTapChoosesIt) {
  CountingDropdown* d = MakeDropdown();
  Step();
  EXPECT_EQ(d->captionText->text, "Sword");
  Tap({300, 500});
  ASSERT_TRUE(d->IsExpanded());
  EXPECT_EQ(d->made, 3);
  EXPECT_EQ(test::DropdownItems(), (Names{"Item 0: Sword * = Sword", "Item 1: Shield = Shield", "Item 2: Bow = Bow"}));
  SceneObject* blocker = SceneObject::Find("Blocker");
  ASSERT_NE(blocker, nullptr);
  EXPECT_EQ(blocker->transform()->parent(), root->transform()) << "on the root canvas";
  EXPECT_EQ(d->listTemplate->gameObject()->activeSelf(), false) << "the template stays inactive";

  // Rows stack down from the template's item: row 2 is centred 80 below row 0.
  Tap({300, 380});
  EXPECT_FALSE(d->IsExpanded());
  EXPECT_EQ(chosen, (std::vector<int>{2}));
  EXPECT_EQ(d->captionText->text, "Bow");
  // The dropdown counts as closed right after the tap, but its list and blocker are looked for one
  // frame later.
  Step();
  EXPECT_EQ(SceneObject::Find("Dropdown List"), nullptr);
  EXPECT_EQ(SceneObject::Find("Blocker"), nullptr);

  // A tap anywhere else closes it without a choice; reopening makes the views anew.
  Tap({300, 500});
  EXPECT_EQ(test::DropdownItems().front(), "Item 0: Sword = Sword");
  EXPECT_EQ(test::DropdownItems().back(), "Item 2: Bow * = Bow");
  // Outside both the box (200 to 400 across) and the list below it, so the blocker is what the tap
  // meets.
  Tap({600, 100});
  Step();
  EXPECT_FALSE(d->IsExpanded());
  EXPECT_TRUE(test::DropdownItems().empty());
  EXPECT_EQ(chosen, (std::vector<int>{2}));
  // Three rows for each of the two openings; none are kept from the first.
  EXPECT_EQ(d->made, 6);
}

TEST_F(DropdownTest, TheValueStaysWithinTheOptionsAndABrokenTemplateIsReported) {
  CountingDropdown* d = MakeDropdown();
  d->setValue(7);
  d->setValue(-1);
  d->setValue(1);
  // With three options, 7 is held to the last index, 2, and -1 to 0. Each call changes the value,
  // so each is reported.
  EXPECT_EQ(chosen, (std::vector<int>{2, 0, 1}));
  d->ClearOptions();
  EXPECT_EQ(d->value(), 0);
  EXPECT_EQ(d->captionText->text, "");
  d->listTemplate = nullptr;
  d->Show();
  EXPECT_TRUE(mConsole->Contains("The dropdown template is not assigned.")) << mConsole->Dump();
  EXPECT_FALSE(d->IsExpanded());
  // Destroyed while open: the list and its blocker go with it.
  CountingDropdown* e = MakeDropdown();
  // The first dropdown is still in the scene, so the second gets a name of its own.
  e->gameObject()->setName("Other");
  e->Show();
  ASSERT_TRUE(e->IsExpanded());
  Destroy(e->gameObject());
  // Destroy is given a frame to take effect before the scene is searched.
  Step();
  EXPECT_EQ(SceneObject::Find("Dropdown List"), nullptr);
  EXPECT_EQ(SceneObject::Find("Blocker"), nullptr);
}

}  // namespace
}  // namespace skiff
