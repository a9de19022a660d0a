/*
 * Tests a label widget that asks the Lua function lang_mgr.get_one for its text. The widget passes
 * its module and index when it starts, and TEXTS plays the script side, with one module name for
 * each kind of answer. The calls are recorded in `asked`, so the tests compare both the text shown
 * and which labels asked, in order.
 */
#include "shell/ui/UILanguageSelector.h"

#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "tests/support/LanguageFixture.h"

namespace skiff::shell {
namespace {

// The scripts' text table: get_one records each call in `asked` and answers
// by group.
const char* TEXTS = R"(
asked = {}
lang_mgr = {}
function lang_mgr.get_one(module, index)
  asked[#asked + 1] = module .. ":" .. index .. ":" .. type(index)
  if module == "shop" then return "Buy " .. index end
  if module == "empty" then return "" end
  if module == "number" then return 5 end
  if module == "fails" then error("no such text") end
  if module == "vanish" then Object.DestroyImmediate(SceneObject.Find("Label")) return "gone" end
  return nil
end
)";

class UILanguageSelectorTest : public test::LanguageTest {
 protected:
  // A label reading "old" with the widget set to `module` and `index`.
  static Text* Label(const std::string& module, int index) {
    SceneObject* go = SceneObject::Create("Label", nullptr, true);
    Text* text = go->AddComponent<Text>();
    text->text = "old";
    auto* widget = go->AddComponent<UILanguageSelector>();
    widget->module = module;
    widget->index = index;
    return text;
  }
  std::string Asked() {
    LuaState* lua = mLua->state();
    lua->DoString("asked_text = table.concat(asked, ' ')");
    lua_getglobal(lua->L(), "asked_text");
    std::string out = lua_tostring(lua->L(), -1) ? lua_tostring(lua->L(), -1) : "<none>";
    lua_pop(lua->L(), 1);
    return out;
  }
};

TEST_F(UILanguageSelectorTest, TheLabelTakesTheStringTheScriptsGiveAndKeepsItsTextOtherwise) {
  ASSERT_TRUE(mLua->state()->DoString(TEXTS));
  // Counted after TEXTS and before the labels, so a handle left over from a lookup would show at
  // the end.
  const size_t handles = mLua->state()->liveHandles();
  struct Case {
    const char* module;
    int index;
    const char* shown;
  } cases[] = {
      {"shop", 3, "Buy 3"}, {"empty", 1, ""},    {"missing", 2, "old"},
      {"number", 4, "old"}, {"fails", 5, "old"}, {"", 6, "old"},  // no module: not asked
  };
  // Made together and started in one Step, so the recorded order is the order of creation.
  std::vector<Text*> labels;
  for (const Case& c : cases) labels.push_back(Label(c.module, c.index));
  Step();
  for (size_t i = 0; i < labels.size(); ++i) {
    SCOPED_TRACE(cases[i].module);
    EXPECT_EQ(labels[i]->text, cases[i].shown);
  }
  // Five calls for six labels. An empty string counts as an answer and is shown; a number does
  // not, though Lua could convert it.
  EXPECT_EQ(Asked(), "shop:3:number empty:1:number missing:2:number number:4:number fails:5:number");
  EXPECT_NE(mConsole->Dump().find("no such text"), std::string::npos);  // the script error is reported
  EXPECT_EQ(mLua->state()->liveHandles(), handles);                     // every handle was given back
}

TEST_F(UILanguageSelectorTest, NoScriptFunctionOrLabelLeavesEverythingAsItIs) {
  // TEXTS is not loaded here, so lang_mgr does not exist.
  Text* label = Label("shop", 1);
  auto* unlabelled = SceneObject::Create("Bare", nullptr, true)->AddComponent<UILanguageSelector>();
  unlabelled->module = "shop";
  Step();
  EXPECT_EQ(label->text, "old");
  EXPECT_EQ(mConsole->Count("Lua function lang_mgr.get_one not exists"), 1);  // the labelled one only
}

TEST_F(UILanguageSelectorTest, AScriptThatDestroysTheLabelDuringTheCallIsSurvived) {
  ASSERT_TRUE(mLua->state()->DoString(TEXTS));
  Label("vanish", 1);
  // The label is destroyed inside get_one, which still returns a string, so the widget has to
  // notice before writing it to the Text.
  Step(2);
  EXPECT_EQ(SceneObject::Find("Label"), nullptr);
  EXPECT_EQ(Asked(), "vanish:1:number");
}

}  // namespace
}  // namespace skiff::shell
