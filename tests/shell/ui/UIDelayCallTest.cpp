/*
 * Covers a countdown that calls a script function with its data. Get puts the component on an
 * object or arms the one already there, Step moves the clock, and Calls hands back the notes made
 * since it was last asked, so an empty string means nothing fired in between.
 */
#include "shell/ui/UIDelayCall.h"

#include "tests/shell/ui/ListenerFixture.h"

namespace skiff::shell {
namespace {

using UIDelayCallTest = test::ListenerTest;

TEST_F(UIDelayCallTest, TheCountdownRunsInUnscaledTimeAndFiresOnce) {
  SceneObject::Create("Timer", nullptr, true);
  ASSERT_TRUE(Run(R"(
    d = UIDelayCall.Get(SceneObject.Find("Timer"))
    d.delayTime = 0.5
    d.data = {name = "bell"}
    d.onFinish = function(data) note("finish", data, Time.frameCount) end
  )"));
  Time::setTimeScale(0);  // a paused game does not delay it
  const int64_t start = Time::frameCount();
  std::vector<std::string> seen;
  for (int i = 0; i < 8; ++i) {
    Step(1, 0.125f);
    seen.push_back(Calls());
  }
  // Four steps of 0.125 make 0.5, a sum floats hold exactly, so the fourth frame is the one that
  // fires.
  const std::string fired = "finish {bell} " + std::to_string(start + 4);
  EXPECT_EQ(seen, (std::vector<std::string>{"", "", "", fired, "", "", "", ""}));
  EXPECT_FALSE(SceneObject::Find("Timer")->GetComponent<UIDelayCall>()->enabled());

  // Get re-arms it; the same function fires again.
  ASSERT_TRUE(Run("UIDelayCall.Get(SceneObject.Find('Timer')).delayTime = 0.25"));
  Step(1, 0.125f);
  EXPECT_EQ(Calls(), "");
  Step(1, 0.125f);
  // Eight frames went by in the loop, and 2 x 0.125 reach the new 0.25 at start + 10; data and
  // onFinish are kept from the first run.
  EXPECT_EQ(Calls(), "finish {bell} " + std::to_string(start + 10));
  Time::setTimeScale(1);
}

TEST_F(UIDelayCallTest, NoOrANegativeDelayFiresOnTheNextFrame) {
  for (const char* name : {"Zero", "Negative", "Silent"}) SceneObject::Create(name, nullptr, true);
  // Taken before the script hands over functions and data, so the count must come back to it.
  const size_t before = Handles();
  ASSERT_TRUE(Run(R"(
    UIDelayCall.Get(SceneObject.Find("Zero")).onFinish = noter("zero")
    local n = UIDelayCall.Get(SceneObject.Find("Negative").transform)
    n.delayTime = -3
    n.data = 7
    n.onFinish = noter("negative")
    UIDelayCall.Get(SceneObject.Find("Silent")).data = "never called"
  )"));
  Step();
  EXPECT_EQ(Calls(), "zero nil | negative 7");
  Step(3);
  EXPECT_EQ(Calls(), "");
  for (const char* name : {"Zero", "Negative", "Silent"}) DestroyImmediate(SceneObject::Find(name));
  EXPECT_EQ(Handles(), before);  // handles and data given back
}

}  // namespace
}  // namespace skiff::shell
