#include "engine/ui/ScrollView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/backends/null/NullPlatform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Scrollbar.h"
#include "tests/support/EngineFixture.h"

namespace skiff {

// Hears the drags of its object, beside the scroll view.
class DragNotes : public Behaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
  SKIFF_OBJECT(DragNotes)
 public:
  std::vector<std::string> notes;
  void OnBeginDrag(PointerEventData&) override { notes.push_back("begin"); }
  void OnDrag(PointerEventData&) override { notes.push_back("drag"); }
  void OnEndDrag(PointerEventData&) override { notes.push_back("end"); }
};
SKIFF_DEFINE_TYPE(DragNotes, Behaviour::StaticType()) {}

namespace {

// A 200 x 200 view at (100, 100) over content 1000 high, hung from its top.
class ScrollViewTest : public test::EngineTest {
 protected:
  test::TestTypes mTypes{DragNotes::StaticType()};
  void SetUp() override {
    EngineTest::SetUp();
    SceneObject* canvas = SceneObject::Create("Canvas", nullptr, true);
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<GraphicRaycaster>();
    view = SceneObject::Create("View", canvas->transform(), true);
    RectTransform* vr = view->rectTransform();
    vr->setAnchorMin({0, 0});
    vr->setAnchorMax({0, 0});
    vr->setPivot({0, 0});
    vr->setSizeDelta({200, 200});
    vr->setAnchoredPosition({100, 100});
    view->AddComponent<Image>();
    scroll = view->AddComponent<ScrollView>();
    scroll->horizontal = false;
    SceneObject* c = SceneObject::Create("Content", view->transform(), true);
    content = c->rectTransform();
    content->setAnchorMin({0, 1});
    content->setAnchorMax({1, 1});
    content->setPivot({0.5f, 1});
    content->setSizeDelta({0, 1000});
    scroll->content = content;
    scroll->onValueChanged = [this](Vector2 v) { changes.push_back(v); };
    Step();
  }
  InputSystem& In() { return Engine::Instance()->System<InputSystem>(); }
  float Y() const { return content->anchoredPosition().y; }

  SceneObject* view = nullptr;
  ScrollView* scroll = nullptr;
  RectTransform* content = nullptr;
  std::vector<Vector2> changes;
};

TEST_F(ScrollViewTest, ADragMovesTheContentWithThePointerAndReportsEachMove) {
  scroll->inertia = false;
  In().Drag({{150, 150}, {150, 170}, {170, 250}, {170, 250}});
  Step(5);
  // It follows from where the drag began (170), past the 10-pixel threshold.
  EXPECT_FLOAT_EQ(Y(), 80);
  EXPECT_FLOAT_EQ(content->anchoredPosition().x, 0);  // not horizontal
  ASSERT_FALSE(changes.empty());
  EXPECT_NEAR(changes.back().y, 1 - 80.0f / 800, 1e-5);
  const size_t seen = changes.size();
  Step(3);  // nothing moves, nothing is said
  EXPECT_EQ(changes.size(), seen);
  // Moved by anyone, it is reported at the next frame.
  content->setAnchoredPosition({0, 400});
  Step();
  ASSERT_EQ(changes.size(), seen + 1);
  EXPECT_NEAR(changes.back().y, 0.5f, 1e-5);
  // Moved while the view was off: reported when it is back.
  view->SetActive(false);
  content->setAnchoredPosition({0, 600});
  Step();
  view->SetActive(true);
  Step();
  ASSERT_EQ(changes.size(), seen + 2);
  EXPECT_NEAR(changes.back().y, 0.25f, 1e-5);
}

TEST_F(ScrollViewTest, EdgesAreElasticClampedOrOpen) {
  struct Case {
    MovementType type;
    float maxPast;  // the most the content showed past its top during the drag
    float after;    // where it rests two seconds after the release
  } cases[] = {
      {MovementType::Elastic, 200, 0},
      {MovementType::Clamped, 0, 0},
      {MovementType::Unrestricted, 200, -200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    scroll->movementType = c.type;
    scroll->inertia = false;
    content->setAnchoredPosition({0, 0});
    Step();
    In().Drag({{150, 290}, {150, 270}, {150, 170}, {150, 70}});  // pulls the top down by 200
    float lowest = 0;
    for (int f = 0; f < 4; ++f) {
      Step();
      lowest = std::min(lowest, Y());
    }
    if (c.type == MovementType::Elastic) {
      EXPECT_LT(lowest, 0);
      EXPECT_GT(lowest, -c.maxPast);  // held back: less than the pointer moved
    } else {
      EXPECT_FLOAT_EQ(lowest, -c.maxPast);
    }
    StepSeconds(2);
    EXPECT_NEAR(Y(), c.after, 0.01);
  }
}

TEST_F(ScrollViewTest, InertiaSlowsByTheDecelerationRate) {
  scroll->movementType = MovementType::Unrestricted;
  scroll->setVelocity({0, 1000});
  StepSeconds(1, 0.01f);
  EXPECT_NEAR(scroll->velocity().y, 1000 * 0.135, 4);
  EXPECT_GT(Y(), 400);
  scroll->StopMovement();
  const float held = Y();
  Step(10);
  EXPECT_EQ(Y(), held);
  scroll->inertia = false;
  scroll->setVelocity({0, 1000});
  Step(2);
  EXPECT_EQ(scroll->velocity().y, 0);
  // A released drag glides on.
  scroll->inertia = true;
  In().Drag({{150, 150}, {150, 190}, {150, 230}, {150, 270}});
  Step(5);
  const float released = Y();
  Step(10);
  EXPECT_GT(Y(), released);
}

TEST_F(ScrollViewTest, SettingsThatAreNotNumbersMoveNothing) {
  scroll->elasticity = NAN;
  scroll->decelerationRate = NAN;
  content->setAnchoredPosition({0, -50});  // past the top: the spring would pull
  scroll->setVelocity({0, 300});
  Step(3);
  EXPECT_TRUE(std::isfinite(Y()));
  EXPECT_EQ(scroll->velocity(), (Vector2{}));
  scroll->setNormalizedPosition({NAN, INFINITY});
  scroll->setVelocity({NAN, 1});
  EXPECT_EQ(scroll->velocity(), (Vector2{}));
  EXPECT_TRUE(std::isfinite(Y()));
}

TEST_F(ScrollViewTest, NormalisedPositionsCountFromTheBottom) {
  struct Case {
    float y, normalized;
  } cases[] = {{0, 1}, {800, 0}, {400, 0.5f}, {200, 0.75f}};
  for (const Case& c : cases) {
    content->setAnchoredPosition({0, c.y});
    EXPECT_NEAR(scroll->normalizedPosition().y, c.normalized, 1e-5);
    content->setAnchoredPosition({0, 123});
    scroll->SetNormalizedPosition(c.normalized, 1);
    EXPECT_NEAR(Y(), c.y, 1e-3);
  }
  scroll->setVelocity({0, 50});
  scroll->SetNormalizedPosition(0.5f, 1);
  EXPECT_EQ(scroll->velocity().y, 0);  // a jump stops the movement on its axis
}

TEST_F(ScrollViewTest, AScrollbarFollowsAndDrivesTheContent) {
  SceneObject* bar = SceneObject::Create("Bar", view->transform()->parent(), true);
  SceneObject* handle = SceneObject::Create("Handle", bar->transform(), true);
  auto* sb = bar->AddComponent<Scrollbar>();
  sb->handleRect = handle->rectTransform();
  sb->direction = ScrollbarDirection::BottomToTop;
  scroll->verticalScrollbar = sb;
  content->setAnchoredPosition({0, 200});
  Step(2);
  EXPECT_NEAR(sb->size(), 0.2f, 1e-5);
  EXPECT_NEAR(sb->value(), 0.75f, 1e-5);
  EXPECT_NEAR(handle->rectTransform()->anchorMin().y, 0.75f * 0.8f, 1e-5);
  sb->setValue(0);
  EXPECT_NEAR(Y(), 800, 1e-3);
  // A destroyed scroll view leaves the bar.
  Destroy(scroll);
  Step();
  sb->setValue(1);
  EXPECT_NEAR(Y(), 800, 1e-3);
}

TEST_F(ScrollViewTest, EveryDragHandlerOnTheObjectGetsTheDrag) {
  auto* notes = view->AddComponent<DragNotes>();
  In().Drag({{150, 150}, {150, 170}, {150, 200}});
  Step(4);
  EXPECT_EQ(notes->notes, (std::vector<std::string>{"begin", "drag", "drag", "end"}));
  EXPECT_GT(Y(), 0);
}

TEST_F(ScrollViewTest, TheWheelOverTheViewScrollsByItsStepAndStopsAtTheEdges) {
  // The content has a graphic of its own: the wheel still finds the view
  // above it.
  content->gameObject()->AddComponent<Image>();
  struct Case {
    const char* what;
    MovementType type;
    float sensitivity;
    float start;
    Vector2 at, steps;
    float y;
  } cases[] = {
      {"down three steps", MovementType::Elastic, 20, 0, {200, 200}, {0, -3}, 60},
      {"up one step", MovementType::Elastic, 20, 60, {200, 200}, {0, 1}, 40},
      {"up past the top", MovementType::Elastic, 20, 40, {200, 200}, {0, 5}, 0},
      {"down past the bottom", MovementType::Clamped, 20, 790, {200, 200}, {0, -1}, 800},
      {"open edges", MovementType::Unrestricted, 20, 0, {200, 200}, {0, 1}, -20},
      {"sideways on a vertical view", MovementType::Elastic, 20, 0, {200, 200}, {2, 0.5f}, 40},
      {"a larger step", MovementType::Elastic, 50, 100, {200, 200}, {0, -1}, 150},
      {"outside the view", MovementType::Elastic, 20, 100, {500, 500}, {0, -1}, 100},
  };
  for (const Case& c : cases) {
    scroll->movementType = c.type;
    scroll->scrollSensitivity = c.sensitivity;
    content->setAnchoredPosition({0, c.start});
    Step();
    changes.clear();
    In().Scroll(c.at, c.steps);
    Step();
    EXPECT_FLOAT_EQ(Y(), c.y) << c.what;
    EXPECT_FLOAT_EQ(content->anchoredPosition().x, 0) << c.what;
    EXPECT_EQ(changes.size(), c.y == c.start ? 0u : 1u) << c.what << ": each move reported once";
    EXPECT_FLOAT_EQ(In().mouseScrollDelta().y, c.steps.y) << c.what;
  }
  // A view across only takes the wheel's turn down as a move on to the
  // right (open edges: the content is no wider than the view).
  scroll->horizontal = true;
  scroll->vertical = false;
  scroll->movementType = MovementType::Unrestricted;
  content->setAnchoredPosition({0, 100});
  In().Scroll({200, 200}, {0, -2});
  Step();
  EXPECT_FLOAT_EQ(content->anchoredPosition().x, -40);
  EXPECT_FLOAT_EQ(Y(), 100);
  scroll->horizontal = false;
  scroll->vertical = true;
  scroll->movementType = MovementType::Elastic;
  content->setAnchoredPosition({0, 100});
  // The platform's wheel comes the same way.
  auto* platform = dynamic_cast<NullPlatform*>(&Engine::Instance()->platform());
  ASSERT_NE(platform, nullptr);
  scroll->scrollSensitivity = 20;
  content->setAnchoredPosition({0, 100});
  PlatformEvent wheel{PlatformEventType::Scroll};
  wheel.x = 150;
  wheel.y = 250;
  wheel.scrollY = -2;
  platform->Inject(wheel);
  Step();
  EXPECT_FLOAT_EQ(Y(), 140);
  // A turned-off view lets the wheel go by.
  scroll->setEnabled(false);
  content->setAnchoredPosition({0, 100});
  In().Scroll({200, 200}, {0, -1});
  Step();
  EXPECT_FLOAT_EQ(Y(), 100);
}

}  // namespace
}  // namespace skiff
