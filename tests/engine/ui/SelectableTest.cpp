/*
 * Drives buttons with simulated pointer input and checks their state, tint and clicks, then tests
 * the click event's listener list by itself. Input is queued first and takes effect as frames are
 * stepped. The tint multiplies the graphic's own colour, so that colour has to survive state
 * changes, switching off and on, and new values set from code.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "tests/engine/ui/ControlsFixture.h"

namespace skiff {
namespace {

using SelectableTest = test::ControlsTest;

TEST_F(SelectableTest, TheTargetGraphicShowsTheStateTint) {
  auto* b = MakeControl<Button>("OK", {200, 200});
  Graphic* g = b->targetGraphic.get();
  ASSERT_EQ(g, b->gameObject()->GetComponent<Image>()) << "the graphic on the same object by default";
  b->highlightedColor = Color{0, 1, 0, 1};
  b->pressedColor = Color{0, 0, 1, 1};
  b->disabledColor = Color{1, 0, 0, 0.5f};
  Step();
  EXPECT_EQ(g->color, b->normalColor);

  // The cases build on each other. Releasing gives Highlighted because the pointer is still over
  // the button, and turning interaction back on gives Normal because it has left by then. The
  // plain tints match only while the image's own colour is white.
  struct Case {
    const char* what;
    std::function<void()> act;
    SelectionState state;
    Color tint;
  } cases[] = {
      {"over it",
       [] {
         In().Move({200, 200});
       },
       SelectionState::Highlighted, b->highlightedColor},
      {"pressed",
       [] {
         In().Press({200, 200});
       },
       SelectionState::Pressed, b->pressedColor},
      {"released",
       [] {
         In().Release({200, 200});
       },
       SelectionState::Highlighted, b->highlightedColor},
      {"left",
       [] {
         In().Move({600, 600});
       },
       SelectionState::Normal, b->normalColor},
      {"not interactable", [b] { b->setInteractable(false); }, SelectionState::Disabled, b->disabledColor},
      {"interactable", [b] { b->setInteractable(true); }, SelectionState::Normal, b->normalColor},
  };
  for (const Case& c : cases) {
    c.act();
    Step();
    EXPECT_EQ(b->currentSelectionState(), c.state) << c.what;
    EXPECT_EQ(g->color, c.tint) << c.what;
  }

  // Switched off and on again while highlighted, the graphic keeps its own
  // colour under the tint.
  In().Move({200, 200});
  Step();
  // If the highlighted green were taken for the graphic's own colour here, it would remain after
  // the tint is gone.
  b->setEnabled(false);
  b->setEnabled(true);
  b->gameObject()->SetActive(false);
  b->gameObject()->SetActive(true);
  EXPECT_EQ(g->color, b->normalColor);
  In().Move({600, 600});
  Step();
  g->color = Color{0.5f, 0.5f, 0.5f, 1};  // a colour of its own, given from code
  In().Move({200, 200});
  Step();
  EXPECT_EQ(g->color, (Color{0.5f * 0, 0.5f * 1, 0.5f * 0, 1})) << "its own colour times the highlight";
  In().Move({600, 600});
  Step();
  // The grey comes back unchanged, so the tint is worked out from the stored colour each time and
  // does not build up.
  EXPECT_EQ(g->color, (Color{0.5f, 0.5f, 0.5f, 1}));

  // A canvas group above that turns interaction off disables it too: input
  // at once, the tint with the next pointer over it.
  SceneObject* group = SceneObject::Create("Group", root->transform(), true);
  auto* cg = group->AddComponent<CanvasGroup>();
  b->transform()->SetParent(group->transform());
  cg->interactable = false;
  int clicks = 0;
  b->onClick.AddListener([&] { ++clicks; });
  In().Tap({200, 200});
  Step(2);
  EXPECT_FALSE(b->IsInteractable());
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(g->color, (Color{0.5f, 0, 0, 0.5f})) << "its own grey times the disabled tint";
}

TEST_F(SelectableTest, AButtonReportsEachTapWhileInteractableAndNothingElse) {
  auto* b = MakeControl<Button>("OK", {200, 200});
  int clicks = 0;
  const int token = b->onClick.AddListener([&] { ++clicks; });
  Tap({200, 200});
  EXPECT_EQ(clicks, 1);
  Tap({400, 400});  // beside it
  In().Press({200, 200});
  // The release comes two frames later, so the press is handled first; the three steps below carry
  // the test past both.
  In().Release({400, 400}, Time::frameCount() + 2);  // dragged off
  Step(3);
  EXPECT_EQ(clicks, 1);
  b->setInteractable(false);
  Tap({200, 200});
  EXPECT_EQ(clicks, 1);
  // Interaction is back on, so only the removed listener can explain the missing click.
  b->setInteractable(true);
  b->onClick.RemoveListener(token);
  Tap({200, 200});
  EXPECT_EQ(clicks, 1);
}

TEST_F(SelectableTest, ListenersAddedOrRemovedDuringACallTakeEffectAsTheyShould) {
  ButtonClickedEvent e;
  std::vector<std::string> log;
  int second = 0;
  // The lambda holds `second` by reference: it is still 0 here and has its token by the time
  // Invoke runs.
  e.AddListener([&] {
    log.push_back("first");
    e.RemoveListener(second);                        // not called in this round
    e.AddListener([&] { log.push_back("added"); });  // from the next round on
  });
  second = e.AddListener([&] { log.push_back("second"); });
  e.AddListener([&] { throw std::runtime_error("broken"); });
  e.AddListener([&] { log.push_back("last"); });
  e.Invoke();
  // The listener that throws is logged and doesn't stop the one after it.
  EXPECT_EQ(log, (std::vector<std::string>{"first", "last"}));
  EXPECT_TRUE(mConsole->Contains("UI event listener failed: broken")) << mConsole->Dump();
  log.clear();
  // This drops the listener added during the first round as well, so the next Invoke leaves the
  // log empty.
  e.RemoveAllListeners();
  e.Invoke();
  EXPECT_TRUE(log.empty());
  // A null listener is refused with token 0 and isn't counted.
  EXPECT_EQ(e.AddListener(nullptr), 0);
  EXPECT_EQ(e.listenerCount(), 0);
}

}  // namespace
}  // namespace skiff
