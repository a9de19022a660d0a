/*
 * Drives a UIListener in two ways: by calling Bind and its report methods directly on an object
 * without a control, and by taps, keys and wheel input on real controls. A script gets the
 * listener with UIListener.Get and sets onChange and onSubmit, whose functions add each call to a
 * record that Calls() returns and empties. The controls and the script's handles have to be in
 * place before the Step that starts the listener, because that is when it picks its control and,
 * for an input field, the handles it will report to.
 */
#include "shell/ui/UIListener.h"

#include "engine/input/KeyCode.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "tests/engine/ui/ControlsFixture.h"
#include "tests/shell/ui/ListenerFixture.h"

namespace skiff::shell {
namespace {

// Both helpers that make a listener store it in the script global `l`, so a later script line such
// as `l.onChange = nil` reaches the listener made last.
class UIListenerTest : public test::ListenerTest {
 protected:
  // A listener on a fresh object, set up by the script `setup` (the global
  // `l` is the listener), started.
  UIListener* Started(const std::string& setup) {
    MakeImage("Control", {100, 100});
    // The table passed as data is what the record prints in braces, here {row}.
    EXPECT_TRUE(Run("l = UIListener.Get(SceneObject.Find('Control'), {name = 'row'})\n" + setup));
    Step();
    return SceneObject::Find("Control")->GetComponent<UIListener>();
  }
  // The control object (100 x 100 at (100, 100), spanning 50 ... 150) with
  // a listener set up by `setup` (`l`), started.
  UIListener* Listen(SceneObject* control, const std::string& setup) {
    EXPECT_TRUE(Run("l = UIListener.Get(SceneObject.Find('" + control->name() + "'), {name = '" + control->name() +
                    "'})\n" + setup));
    // Starts the listener, which hooks the control already on the object, so the control must be
    // added before this call.
    Step();
    return control->GetComponent<UIListener>();
  }
  InputField* MakeField(const std::string& name) {
    auto* f = MakeImage(name, {100, 100})->gameObject()->AddComponent<InputField>();
    SceneObject* label = SceneObject::Create("Text", f->transform(), true);
    f->textComponent = label->AddComponent<Text>();
    // Keeps the label out of hit tests, so a tap in the middle lands on the field's own image.
    f->textComponent->raycastTarget = false;
    return f;
  }
  Slider* MakeSlider(const std::string& name) {
    return MakeImage(name, {100, 100})->gameObject()->AddComponent<Slider>();
  }
  void Tap(Vector2 p) {
    In().Tap(p);
    Step(2);
  }
  // Sends the whole string as one text event, so the field must already have the focus, usually
  // from a Tap.
  void Type(const std::string& text) {
    InputEvent e;
    e.kind = InputEvent::Kind::Text;
    e.text = text;
    In().Inject(e);
    Step();
  }
};

TEST_F(UIListenerTest, EachControlsValueArrivesAsItsOwnKindWithTheData) {
  UIListener* l = Started("l.onChange = function(v, data) note(type(v), v, data) end");
  EXPECT_EQ(l->hooked(), UIListener::Control::None);  // no control on the object
  // Each Bind replaces the kind bound before it, so one listener can go through all five kinds in
  // turn.
  l->Bind(UIListener::Control::Slider);
  l->SliderChanged(0.25f);
  l->Bind(UIListener::Control::Toggle);
  l->ToggleChanged(true);
  l->Bind(UIListener::Control::ScrollView);
  l->ScrollChanged({0.5f, 1});
  l->Bind(UIListener::Control::Dropdown);
  l->DropdownChanged(0);
  l->Bind(UIListener::Control::InputField);
  l->InputChanged("abc");
  EXPECT_EQ(Calls(),
            "number 0.25 {row} | boolean true {row} | userdata (0.5, 1) {row} | number 0 {row} | string abc {row}");
  // Only the hooked kind reports.
  l->SliderChanged(1);
  l->ToggleChanged(false);
  l->DropdownChanged(2);
  EXPECT_EQ(Calls(), "");
}

TEST_F(UIListenerTest, AnInputFieldReportsOnlyTheHandlesSetWhenItWasHookedOtherControlsWhateverIsSetLater) {
  UIListener* l = Started("l.onSubmit = function(text, data) note('submit', text, data) end");
  l->Bind(UIListener::Control::InputField);
  ASSERT_TRUE(Run("l.onChange = noter('late change')"));
  // Dropped, because onChange was still unset when Bind hooked the input field; onSubmit was set
  // by then and gets through.
  l->InputChanged("ab");
  l->InputSubmitted("abc");
  EXPECT_EQ(Calls(), "submit abc {row}");
  l->Bind(UIListener::Control::Slider);
  l->SliderChanged(0.5f);
  l->InputSubmitted("never");  // onSubmit is for input fields only
  EXPECT_EQ(Calls(), "late change 0.5 {row}");
  // For a slider the handle is looked up at each report, so clearing it takes effect without
  // another Bind.
  ASSERT_TRUE(Run("l.onChange = nil"));
  l->SliderChanged(0.75f);  // not set: dropped
  EXPECT_EQ(Calls(), "");
}

TEST_F(UIListenerTest, ADestroyedListenerGivesBackItsHandlesAndData) {
  const size_t before = Handles();
  UIListener* l = Started("l.onChange = noter('change'); l.onSubmit = noter('submit')");
  // Three handles: the onChange function, the onSubmit function and the data table.
  EXPECT_EQ(Handles(), before + 3);
  l->Bind(UIListener::Control::InputField);
  DestroyImmediate(l->gameObject());
  EXPECT_EQ(Handles(), before);
  EXPECT_EQ(Calls(), "");
}

TEST_F(UIListenerTest, ASliderBesideAToggleIsTheOneHookedAndReportsItsFloatFromATap) {
  Slider* slider = MakeSlider("Both");
  Toggle* toggle = slider->gameObject()->AddComponent<Toggle>();
  UIListener* l = Listen(slider->gameObject(), "l.onChange = function(v, data) note(type(v), v, data) end");
  EXPECT_EQ(l->hooked(), UIListener::Control::Slider);
  // The slider spans x 50 to 150, so a tap at 75 gives (75 - 50) / 100 = 0.25.
  Tap({75, 120});  // a quarter along; the tap flips the toggle too
  EXPECT_FLOAT_EQ(slider->value(), 0.25f);
  EXPECT_FALSE(toggle->isOn());
  EXPECT_EQ(Calls(), "number 0.25 {Both}");
  // A real change, from false to true, yet nothing is recorded because the toggle was never
  // hooked.
  toggle->setIsOn(true);
  EXPECT_EQ(Calls(), "");
}

TEST_F(UIListenerTest, AnOnChangeSetAfterStartIsNeverHeardFromAnInputFieldButIsFromASlider) {
  InputField* field = MakeField("Field");
  UIListener* l = Listen(field->gameObject(), "l.onSubmit = function(text, data) note('submit', text, data) end");
  EXPECT_EQ(l->hooked(), UIListener::Control::InputField);
  ASSERT_TRUE(Run("l.onChange = noter('late change')"));
  Tap({100, 100});
  ASSERT_TRUE(field->isFocused());
  Type("ab");
  EXPECT_EQ(field->text(), "ab");
  // Return ends the editing, which drops the focus and submits the text.
  In().Key(static_cast<int>(KeyCode::Return));
  Step(2);
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(Calls(), "submit ab {Field}");

  Slider* slider = MakeSlider("Slider");
  // Moves the slider clear of the field at x 100. It now spans 350 to 450, so the tap at 375 gives
  // 25 / 100 = 0.25.
  slider->transform()->setPosition({400, 100, 0});
  // Hooked with no handle set at all; the one set on the next line is still heard.
  Listen(slider->gameObject(), "");
  ASSERT_TRUE(Run("l.onChange = noter('late change')"));
  Tap({375, 100});  // a quarter along
  EXPECT_EQ(Calls(), "late change 0.25 {Slider}");
}

TEST_F(UIListenerTest, AnInputFieldHookedForBothReportsEachChangeAndTheSubmittedText) {
  InputField* field = MakeField("Field");
  Listen(field->gameObject(), "l.onChange = noter('change'); l.onSubmit = noter('submit')");
  Tap({100, 100});
  Type("hi");
  field->setText("hey");
  field->DeactivateInputField();
  const std::string calls = Calls();
  // Compares only the end of the record, so the test does not depend on how many reports the
  // typing makes before the text is set to "hey".
  EXPECT_EQ(calls.substr(calls.size() - std::string("change hey {Field} | submit hey {Field}").size()),
            "change hey {Field} | submit hey {Field}");
  EXPECT_NE(calls.find("change hi {Field}"), std::string::npos) << calls;
}

TEST_F(UIListenerTest, DropdownIndexesArriveZeroBasedTogglesAsBooleansScrollViewsAs2DPositions) {
  Dropdown* dropdown = test::BuildDropdown<Dropdown>(canvas->transform());
  dropdown->AddOptions({"a", "b", "c"});
  Listen(dropdown->gameObject(), "l.onChange = function(v, data) note(type(v), v, data) end");
  Tap({300, 500});  // opens the list
  // The rows are 40 units apart: the second is at y 420 and the first at 460. The second is picked
  // first, so that going back to index 0 is a change too and gets reported.
  Tap({300, 420});  // the second row
  EXPECT_EQ(Calls(), "number 1 {Dropdown}");
  Tap({300, 500});
  Tap({300, 460});
  EXPECT_EQ(Calls(), "number 0 {Dropdown}");

  Toggle* toggle = MakeImage("Toggle", {600, 100})->gameObject()->AddComponent<Toggle>();
  Listen(toggle->gameObject(), "l.onChange = function(v, data) note(type(v), v, data) end");
  // A new toggle starts on, so the first tap reports false and the second true.
  Tap({600, 100});
  Tap({600, 100});
  EXPECT_EQ(Calls(), "boolean false {Toggle} | boolean true {Toggle}");

  // A view over content twice its height, hung from its top: the wheel
  // moves it half way down.
  Image* view = MakeImage("View", {800, 100});
  auto* scroll = view->gameObject()->AddComponent<ScrollView>();
  // With sideways scrolling off, x stays 0 in the reported position.
  scroll->horizontal = false;
  RectTransform* content = SceneObject::Create("Content", view->transform(), true)->rectTransform();
  content->setAnchorMin({0, 1});
  content->setAnchorMax({1, 1});
  content->setPivot({0.5f, 1});
  // The anchors stretch the content across the view's top edge, so a width delta of 0 means the
  // view's width, while 200 is the full height.
  content->setSizeDelta({0, 200});
  scroll->content = content;
  Listen(view->gameObject(), "l.onChange = function(v, data) note(v.x, v.y, data) end");
  Calls();  // its first report, at the first frame
  scroll->scrollSensitivity = 50;
  // One wheel notch moves the content 50 units. The hidden part is 200 - 100 = 100 units, so the
  // vertical position goes from 1 at the top to 0.5.
  In().Scroll({800, 100}, {0, -1});
  Step();
  EXPECT_EQ(Calls(), "0 0.5 {View}");
}

TEST_F(UIListenerTest, ADestroyedListenerHearsNoControlAndAControlGoneFirstLeavesNothingBehind) {
  Slider* slider = MakeSlider("Slider");
  UIListener* l = Listen(slider->gameObject(), "l.onChange = noter('change')");
  EXPECT_EQ(slider->onValueChanged.listenerCount(), 1);
  // Removes the listener component alone; the slider lives on, and its listener count shows that
  // the hook was taken off.
  DestroyImmediate(l);
  EXPECT_EQ(slider->onValueChanged.listenerCount(), 0);
  slider->setValue(0.5f);
  EXPECT_EQ(Calls(), "");

  // The control goes first, the listener after it: nothing to unhook.
  Toggle* toggle = MakeImage("Toggle", {400, 100})->gameObject()->AddComponent<Toggle>();
  UIListener* t = Listen(toggle->gameObject(), "l.onChange = noter('toggle')");
  EXPECT_EQ(toggle->onValueChanged.listenerCount(), 1);
  // Only the toggle component goes, so `t` stays valid, and its teardown later runs with the
  // hooked control already gone.
  DestroyImmediate(toggle);
  Step();
  DestroyImmediate(t->gameObject());
  Step();
  EXPECT_EQ(Calls(), "");
}

}  // namespace
}  // namespace skiff::shell
