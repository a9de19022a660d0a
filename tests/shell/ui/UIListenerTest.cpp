#include "shell/ui/UIListener.h"

#include "tests/shell/ui/ListenerFixture.h"

namespace skiff::shell {
namespace {

class UIListenerTest : public test::ListenerTest {
 protected:
  // A listener on a fresh object, set up by the script `setup` (the global
  // `l` is the listener), started.
  UIListener* Started(const std::string& setup) {
    MakeImage("Control", {100, 100});
    EXPECT_TRUE(Run("l = UIListener.Get(SceneObject.Find('Control'), {name = 'row'})\n" + setup));
    Step();
    return SceneObject::Find("Control")->GetComponent<UIListener>();
  }
};

TEST_F(UIListenerTest, EachControlsValueArrivesAsItsOwnKindWithTheData) {
  UIListener* l = Started("l.onChange = function(v, data) note(type(v), v, data) end");
  EXPECT_EQ(l->hooked(), UIListener::Control::None);  // no control on the object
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
  l->InputChanged("ab");
  l->InputSubmitted("abc");
  EXPECT_EQ(Calls(), "submit abc {row}");
  l->Bind(UIListener::Control::Slider);
  l->SliderChanged(0.5f);
  l->InputSubmitted("never");  // onSubmit is for input fields only
  EXPECT_EQ(Calls(), "late change 0.5 {row}");
  ASSERT_TRUE(Run("l.onChange = nil"));
  l->SliderChanged(0.75f);  // not set: dropped
  EXPECT_EQ(Calls(), "");
}

TEST_F(UIListenerTest, ADestroyedListenerGivesBackItsHandlesAndData) {
  const size_t before = Handles();
  UIListener* l = Started("l.onChange = noter('change'); l.onSubmit = noter('submit')");
  EXPECT_EQ(Handles(), before + 3);
  l->Bind(UIListener::Control::InputField);
  DestroyImmediate(l->gameObject());
  EXPECT_EQ(Handles(), before);
  EXPECT_EQ(Calls(), "");
}

}  // namespace
}  // namespace skiff::shell
