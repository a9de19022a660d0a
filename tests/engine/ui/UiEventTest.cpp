/*
 * Lets Lua scripts listen to the events of UI controls and checks what arrives, in which order and
 * with which value. Controls are built in C++, found by name from the script and then operated by
 * taps or setters; the listeners append to a global Lua table that the test reads back as one
 * string. The second half goes on with the button and the listener registered in the first.
 */
#include "engine/ui/UiEvent.h"

#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "tests/engine/lua/LuaFixture.h"

namespace skiff {
namespace {

class UiEventTest : public test::LuaTest {
 protected:
  void SetUp() override {
    LuaTest::SetUp();
    root = SceneObject::Create("Canvas", nullptr, true);
    root->AddComponent<Canvas>();
    root->AddComponent<GraphicRaycaster>();
  }
  template <class T>
  T* Make(const std::string& name, Vector2 centre) {
    SceneObject* o = SceneObject::Create(name, root->transform(), true);
    // Anchoring to the canvas corner keeps the size at 100 x 100, since no part of it comes from
    // the parent's width or height.
    o->rectTransform()->setAnchorMin({0, 0});
    o->rectTransform()->setAnchorMax({0, 0});
    o->rectTransform()->setSizeDelta({100, 100});
    o->rectTransform()->setPosition({centre.x, centre.y, 0});
    // The image gives the raycaster a graphic to hit, so that taps reach the control.
    o->AddComponent<Image>();
    return o->AddComponent<T>();
  }
  void Tap(Vector2 p) {
    Engine::Instance()->System<InputSystem>().Tap(p);
    Step(2);
  }
  SceneObject* root = nullptr;
};

TEST_F(UiEventTest, ScriptsListenToEveryControlWithTheValueItsEventCarries) {
  Make<Button>("OK", {100, 100});
  Make<Toggle>("Mute", {300, 100})->SetIsOnWithoutNotify(false);
  Make<Slider>("Volume", {500, 100});
  auto* field = Make<InputField>("Name", {700, 100});
  auto* pick = Make<Dropdown>("Pick", {900, 100});
  pick->AddOptions({"a", "b", "c"});
  // click is a global, so the later script can pass the same function to RemoveListener.
  ASSERT_TRUE(Run(R"(
    log = {}
    local function note(what) return function(v) log[#log + 1] = what .. "=" .. tostring(v) end end
    local function find(name, class) return SceneObject.Find(name):GetComponent(class) end
    click = function() log[#log + 1] = "click" end
    find("OK", Button).onClick:AddListener(click)
    find("Mute", Toggle).onValueChanged:AddListener(note("mute"))
    find("Volume", Slider).onValueChanged:AddListener(note("volume"))
    find("Name", InputField).onValueChanged:AddListener(note("name"))
    find("Name", InputField).onEndEdit:AddListener(note("done"))
    find("Pick", Dropdown).onValueChanged:AddListener(note("pick"))
  )"));
  Tap({100, 100});
  Tap({300, 100});
  // The slider spans 450 ... 550, so 525 gives 0.75.
  Tap({525, 100});
  field->setText("Ann");
  field->ActivateInputField();
  // Ending the edit is what fires onEndEdit; setText has already reported the change of value.
  field->DeactivateInputField();
  pick->setValue(2);
  EXPECT_EQ(Eval("table.concat(log, ' ')"), "click mute=true volume=0.75 name=Ann done=Ann pick=2");

  // Each AddListener adds one; RemoveListener takes the function's latest
  // away; a listener that fails is logged and the others still run.
  ASSERT_TRUE(Run(R"(
    log = {}
    local ok = SceneObject.Find("OK"):GetComponent(Button).onClick
    ok:AddListener(click)
    ok:AddListener(function() error("broken listener") end)
    ok:AddListener(function() log[#log + 1] = "last" end)
    count = ok.listenerCount
    ok:RemoveListener(click)
    ok:RemoveListener(function() end)  -- never added: nothing
    after = ok.listenerCount
  )"));
  // The click listener from the first script is still there, and three more were added.
  EXPECT_EQ(Eval("count"), "4");
  EXPECT_EQ(Eval("after"), "3");
  Tap({100, 100});
  // One click is left, the one registered first. It runs, the failing listener is logged, and
  // "last" still runs.
  EXPECT_EQ(Eval("table.concat(log, ' ')"), "click last");
  EXPECT_NE(mConsole->Dump().find("broken listener"), std::string::npos) << mConsole->Dump();
  ASSERT_TRUE(Run(R"(SceneObject.Find("OK"):GetComponent(Button).onClick:RemoveAllListeners())"));
  Tap({100, 100});
  // The log is as before: the tap reached no listener.
  EXPECT_EQ(Eval("table.concat(log, ' ')"), "click last");
}

}  // namespace
}  // namespace skiff
