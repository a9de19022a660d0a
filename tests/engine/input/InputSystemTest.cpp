/*
 * Checks in which frame injected and platform input becomes visible to code that runs in the input
 * phase. SetUp hooks that phase and forwards to mProbe, which a test sets itself or lends to
 * Frame() for one step, so state can be read in the middle of a frame as well as after it.
 * Injected keys and touches can carry a frame number, and the tests compare it with what each
 * frame saw.
 */
#include "engine/input/InputSystem.h"

#include <functional>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/backends/null/NullPlatform.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

class InputSystemTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Added once per test. Setting mProbe changes what is observed without touching the hook, and
    // an empty mProbe makes it do nothing.
    Engine::Instance()->AddHook(FramePhase::Input, [this] {
      if (mProbe) mProbe();
    });
  }
  InputSystem& In() { return Engine::Instance()->System<InputSystem>(); }
  // Steps one frame and returns what `probe` saw in its input phase.
  template <class F>
  auto Frame(F probe) {
    // The result type must be default constructible. If the input phase did not run, this empty
    // value is what comes back.
    decltype(probe()) seen{};
    mProbe = [&] { seen = probe(); };
    Step();
    // The probe refers to locals of this call, so it must be gone before they are.
    mProbe = nullptr;
    return seen;
  }
  std::function<void()> mProbe;
};

TEST_F(InputSystemTest, InjectedKeysGoDownAndUpInTheirFrames) {
  const int esc = static_cast<int>(KeyCode::Escape);
  In().Key(esc, 3);  // frames 3 and 4
  std::vector<std::string> timeline;
  mProbe = [&] {
    // On the release frame GetKey is already false, so frame 4 shows "up" without "held".
    timeline.push_back(std::to_string(Time::frameCount()) + (Input::GetKey(esc) ? " held" : "") +
                       (Input::GetKeyDown(esc) ? " down" : "") + (Input::GetKeyUp(esc) ? " up" : ""));
  };
  Step(5);
  mProbe = nullptr;
  EXPECT_EQ(timeline, (std::vector<std::string>{"1", "2", "3 held down", "4 up", "5"}));
  EXPECT_EQ(In().pending(), 0u);
}

TEST_F(InputSystemTest, PlatformEventsComeFirstThenInjectedOnesAndTheMouseFollows) {
  auto* platform = dynamic_cast<NullPlatform*>(&Engine::Instance()->platform());
  ASSERT_NE(platform, nullptr);
  PlatformEvent down{PlatformEventType::PointerDown};
  down.x = 10;
  down.y = 20;
  platform->Inject(down);
  // Injected after the pointer went down at (10, 20), so the mouse ends at (30, 40) with the
  // button still held.
  In().Move({30, 40});
  const std::vector<InputEvent> events = Frame([&] { return In().frameEvents(); });
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, InputEvent::Kind::PointerDown);
  EXPECT_EQ(events[0].position, Vector2(10, 20));
  EXPECT_EQ(events[1].kind, InputEvent::Kind::PointerMove);
  EXPECT_TRUE(In().GetMouseButton(0));
  EXPECT_TRUE(In().GetMouseButtonDown(0));
  EXPECT_EQ(Input::mousePosition(), Vector3(30, 40, 0));

  // Typed text and wheel steps count for their frame only; a release lets
  // the button go.
  PlatformEvent text{PlatformEventType::Text};
  text.text = "你好";
  platform->Inject(text);
  PlatformEvent wheel{PlatformEventType::Scroll};
  wheel.scrollY = -2;
  platform->Inject(wheel);
  In().Release({30, 40});
  EXPECT_EQ(Frame([] { return Input::inputString(); }), "你好");
  EXPECT_TRUE(In().GetMouseButtonUp(0));
  EXPECT_FALSE(In().GetMouseButton(0));
  EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, -2));
  Step();
  EXPECT_EQ(Input::inputString(), "");
  EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 0));
  EXPECT_FALSE(In().GetMouseButtonUp(0));
}

TEST_F(InputSystemTest, FingersGoThroughTheirPhases) {
  // frameCount() is the last frame that ran, so f is the next one to be stepped.
  const int64_t f = Time::frameCount() + 1;
  // One point per frame and the release after the last: f to f + 3. The repeated point still
  // counts as Moved and not as Stationary. The tap below is down in f + 1 and up in f + 2, so the
  // two fingers overlap.
  In().Drag({{0, 0}, {5, 0}, {5, 0}}, f, 0);  // down, moved, moved (nowhere), up
  In().Tap({50, 50}, f + 1, 1);
  auto phases = [&] {
    std::string s;
    for (int i = 0; i < In().touchCount(); ++i) {
      const Touch t = In().GetTouch(i);
      // Indexed by the phase's number, so the names must keep the order of that enum.
      static const char* names[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
      s += std::to_string(t.fingerId) + ":" + names[static_cast<int>(t.phase)] + " ";
    }
    return s;
  };
  EXPECT_EQ(Frame(phases), "0:Began ");
  EXPECT_EQ(Frame(phases), "0:Moved 1:Began ");
  EXPECT_EQ(In().GetTouch(0).deltaPosition, Vector2(5, 0));
  EXPECT_EQ(Frame(phases), "0:Moved 1:Ended ");
  EXPECT_EQ(Frame(phases), "0:Ended ");
  EXPECT_EQ(Frame(phases), "");
  EXPECT_FALSE(In().GetMouseButton(0));  // fingers are not the mouse
}

TEST_F(InputSystemTest, EventsForAFrameThatAlreadyRanComeInTheNextOne) {
  Step(3);
  // The press and the release were due in separate frames. Being late, both arrive together in
  // frame 4, with the press still first.
  In().Tap({1, 1}, 2);  // frames 2 and 3 are over
  const std::vector<InputEvent> events = Frame([&] { return In().frameEvents(); });
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, InputEvent::Kind::PointerDown);
  EXPECT_EQ(events[1].kind, InputEvent::Kind::PointerUp);
}

}  // namespace
}  // namespace skiff
