/*
 * Tests the script-facing dropdown widget against a real dropdown on a canvas. Options are staged
 * on the widget and reach the dropdown with Refresh; choices come back through the handler given
 * to AddEvent, and a second function sees each item view as the list opens. The script functions
 * write into the Lua table `log`, which Taken reads and empties, so an expectation covers just
 * what happened since the previous one.
 */
#include "shell/ui/UIDropdown.h"

#include <gtest/gtest.h>

#include "tests/engine/ui/ControlsFixture.h"
#include "tests/support/LanguageFixture.h"

namespace skiff::shell {
namespace {

const char* SCRIPT = R"(
log = {}
function note(s) log[#log + 1] = s end
function picked(i) note("func " .. i .. " " .. math.type_of(i)) end
function decorate(text, item) note("brocast " .. text .. " " .. item.gameObject.name) end
function widget() return SceneObject.Find("Dropdown"):GetComponent(UIDropdown) end
function taken() local s = table.concat(log, ", ") log = {} return s end
)";

class UIDropdownTest : public test::LanguageTest {
 protected:
  void SetUp() override {
    LanguageTest::SetUp();
    SceneObject* canvas = SceneObject::Create("Canvas", nullptr, true);
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<GraphicRaycaster>();
    dropdown = test::BuildDropdown<TavelDropdown>(canvas->transform());
    widget = dropdown->gameObject()->AddComponent<UIDropdown>();
    ASSERT_TRUE(Run(SCRIPT));
    // picked looks math.type_of up when it runs, so defining it after SCRIPT is early enough. It
    // tells whole numbers from fractions, and the "int" in the expected notes depends on it.
    ASSERT_TRUE(Run("math.type_of = function(v) return math.floor(v) == v and 'int' or 'float' end"));
  }
  bool Run(const std::string& code) { return mLua->state()->DoString(code, "=test"); }
  std::string Taken() {
    // Run gives only success or failure, so the text comes back through a global.
    Run("__taken = taken()");
    lua_State* L = mLua->state()->L();
    lua_getglobal(L, "__taken");
    std::string out = lua_tostring(L, -1) ? lua_tostring(L, -1) : "<nil>";
    lua_pop(L, 1);
    return out;
  }
  void Tap(Vector2 p) {
    Engine::Instance()->System<InputSystem>().Tap(p);
    Step(2);
  }
  std::vector<std::string> Options() const {
    std::vector<std::string> out;
    for (const DropdownOption& o : dropdown->options()) out.push_back(o.text);
    return out;
  }
  TavelDropdown* dropdown = nullptr;
  UIDropdown* widget = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(UIDropdownTest, OptionsAreStagedAndCommittedByRefresh) {
  ASSERT_TRUE(Run(R"(
    local w = widget()
    w:AddOption("Sword", nil)
    w:AddOption("Bow", nil)
    w:AddOption("Sword", nil)
    w:AddOption("Axe", nil)
    w:RemoveOption("Sword")
    w:RemoveOption("Spear")
  )"));
  EXPECT_TRUE(Options().empty()) << "staged only";
  ASSERT_TRUE(Run("widget():Refresh()"));
  EXPECT_EQ(Options(), (Names{"Bow", "Sword", "Axe"})) << "the first of two equal texts went";
  EXPECT_EQ(dropdown->captionText->text, "Bow");
  // Clear acts at once on both the dropdown and the staged list, with no Refresh in between.
  ASSERT_TRUE(Run("widget():Clear()"));
  EXPECT_TRUE(Options().empty());
  EXPECT_EQ(widget->stagedCount(), 0);
}

TEST_F(UIDropdownTest, EachChoiceReachesTheHandlerOnceHoweverOftenAddEventRan) {
  ASSERT_TRUE(Run(R"(
    local w = widget()
    for _, t in ipairs({"Sword", "Bow", "Axe"}) do w:AddOption(t, nil) end
    w:Refresh()
    w:AddEvent(nil, decorate)  -- no handler: nothing at all
    w:ShowDropItem(1)
  )"));
  EXPECT_EQ(Taken(), "");
  EXPECT_FALSE(dropdown->brocast) << "a call without a handler takes nothing";
  const size_t before = mLua->state()->liveHandles();
  ASSERT_TRUE(Run("widget():AddEvent(picked, nil) widget():AddEvent(picked, nil) widget():AddEvent(picked, nil)"));
  EXPECT_EQ(mLua->state()->liveHandles(), before + 1) << "each replaced handle is released";
  // The rows depend on their order: the first moves the value to 2, so the second finds it already
  // chosen. Three options make 0 to 2 the valid range, so 3 and -1 reach nobody.
  struct Case {
    const char* call;
    const char* heard;
  } cases[] = {
      {"widget():ShowDropItem(2)", "func 2 int"},  // a change: from the dropdown's event
      {"widget():ShowDropItem(2)", "func 2 int"},  // chosen already: called directly
      {"widget():ShowDropItem(0)", "func 0 int"}, {"widget():ShowDropItem(3)", ""},  // no such option
      {"widget():ShowDropItem(-1)", ""},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Run(c.call));
    EXPECT_EQ(Taken(), c.heard) << c.call;
  }
  // A tap on a row of the open list is a choice too.
  Tap({300, 500});
  // The value is 0 by now, so picking row 1 is a change.
  Tap({300, 420});
  EXPECT_EQ(Taken(), "func 1 int");
}

TEST_F(UIDropdownTest, TheDecoratorSeesEveryItemOfEachOpeningAndDestructionDropsTheSubscription) {
  ASSERT_TRUE(Run(R"(
    local w = widget()
    for _, t in ipairs({"Sword", "Bow"}) do w:AddOption(t, nil) end
    w:Refresh()
    w:AddEvent(picked, decorate)
  )"));
  // Two rounds, as the item views are made anew at each opening and the decorator has to run for
  // them again.
  for (int round = 0; round < 2; ++round) {
    Tap({300, 500});
    // Each view as the base made it (a copy of the template item), before it is filled in.
    EXPECT_EQ(Taken(), "brocast Sword Item, brocast Bow Item") << round;
    EXPECT_EQ(dropdown->itemCount(), 2);
    Tap({600, 100});  // the blocker: closed, no choice
    EXPECT_EQ(dropdown->itemCount(), 0);
    EXPECT_EQ(Taken(), "");
  }
  EXPECT_EQ(dropdown->onValueChanged.listenerCount(), 1);
  const size_t before = mLua->state()->liveHandles();
  // The decorator's handle sits in the dropdown's own brocast field, so destroying the widget
  // alone gives back one handle, not two.
  DestroyImmediate(widget);
  EXPECT_EQ(dropdown->onValueChanged.listenerCount(), 0);
  EXPECT_EQ(mLua->state()->liveHandles(), before - 1) << "func released";
  // A change from 0, which a subscription left behind would pass on to the script.
  dropdown->setValue(1);
  EXPECT_EQ(Taken(), "");
}

TEST_F(UIDropdownTest, ADecoratorThatChangesTheListOrDestroysItsPartsIsSurvived) {
  ASSERT_TRUE(Run(R"(
    local w = widget()
    for _, t in ipairs({"Sword", "Bow", "Axe"}) do w:AddOption(t, nil) end
    w:Refresh()
    mode = ""
    w:AddEvent(picked, function(text, item)
      note("brocast " .. text)
      if mode == "clear" then widget():Clear() end
      if mode == "view" then Object.DestroyImmediate(item.gameObject) end
      if mode == "close" then widget().mDropdown:Hide() end
      if mode == "destroy" then Object.DestroyImmediate(SceneObject.Find("Dropdown")) end
    end)
  )"));
  // The decorator acts in the middle of the opening. Clearing, closing or destroying the dropdown
  // ends the round after the first item, while losing one item view leaves the other two to be
  // made. The destroying row must be last, as nothing builds the dropdown again.
  struct Case {
    const char* mode;
    const char* heard;
  } cases[] = {
      {"clear", "brocast Sword"},
      {"close", "brocast Sword"},
      {"view", "brocast Sword, brocast Bow, brocast Axe"},
      {"destroy", "brocast Sword"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Run(std::string("mode = '") + c.mode + "'"));
    dropdown->Show();
    EXPECT_EQ(Taken(), c.heard) << c.mode;
    if (SceneObject::Find("Dropdown")) {
      dropdown->Hide();
      // The clear case emptied the options. What AddEvent set up outlives Clear, so only the
      // options are put back.
      ASSERT_TRUE(
          Run("widget():Clear() for _, t in ipairs({'Sword', 'Bow', 'Axe'}) do widget():AddOption(t, nil) end "
              "widget():Refresh()"));
    }
    Step();
  }
  EXPECT_EQ(SceneObject::Find("Dropdown"), nullptr);
}

}  // namespace
}  // namespace skiff::shell
