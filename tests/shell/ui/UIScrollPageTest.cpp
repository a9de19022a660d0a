/*
 * Checks how a pager turns the pages of a ScrollView's content: which drag lengths change the
 * page, where the content's x comes to rest and which callbacks fire in what order. The fixture
 * builds canvas, pager and content anew for each test and steps one frame, after which tests call
 * the pager directly or inject pointer input. The callbacks write to one shared log, so a test
 * clears it before the part it wants to judge. Pages count from 1, and without an offset page p
 * rests at x = -(p - 1) * page width.
 */
#include "shell/ui/UIScrollPage.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"
#include "tests/support/EngineFixture.h"

namespace skiff::shell {
namespace {

// A pager 200 wide at (100, 100) over five pages of content.
class UIScrollPageTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SceneObject* canvas = SceneObject::Create("Canvas", nullptr, true);
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<GraphicRaycaster>();
    SceneObject* o = SceneObject::Create("Pager", canvas->transform(), true);
    RectTransform* rt = o->rectTransform();
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({0, 0});
    rt->setPivot({0, 0});
    rt->setSizeDelta({200, 100});
    rt->setAnchoredPosition({100, 100});
    // The only graphic under the canvas, and so what the raycaster can hit when the injected drag
    // looks for its target.
    o->AddComponent<Image>();
    scroll = o->AddComponent<ScrollView>();
    scroll->vertical = false;
    scroll->inertia = false;
    SceneObject* c = SceneObject::Create("Content", o->transform(), true);
    content = c->rectTransform();
    // Anchor and pivot both lie on the left edge, so anchoredPosition.x is 0 on page 1 and goes
    // negative as pages turn; 1000 wide at 200 a page gives the five pages.
    content->setAnchorMin({0, 0});
    content->setAnchorMax({0, 1});
    content->setPivot({0, 0.5f});
    content->setSizeDelta({1000, 0});
    scroll->content = content;
    pager = o->AddComponent<UIScrollPage>();
    pager->onBegin = [this] { log.push_back("begin"); };
    pager->onEnd = [this] { log.push_back("end"); };
    pager->onFinish = [this](int32_t p) { log.push_back("finish " + std::to_string(p)); };
    Step();
  }
  // Ends a drag of `dx` screen pixels through the entry points.
  void Swipe(float dx) {
    // No drag event goes in between: the press and release positions alone tell the pager the
    // distance.
    PointerEventData d;
    d.pressPosition = {200, 150};
    d.position = {200 + dx, 150};
    pager->OnBeginDrag(d);
    pager->OnEndDrag(d);
  }
  float X() const { return content->anchoredPosition().x; }

  ScrollView* scroll = nullptr;
  RectTransform* content = nullptr;
  UIScrollPage* pager = nullptr;
  std::vector<std::string> log;
};

TEST_F(UIScrollPageTest, SwipesPastTheThresholdTurnThePage) {
  // The cases share one pager, so each starts on the page the one before left: 1, 1, 2, 3, 2. A
  // negative dx goes forward, and -300, though wider than a page, still turns just one.
  struct Case {
    float dx;
    int page;
    float x;
    std::vector<std::string> log;
  } cases[] = {
      {-100, 1, 0, {"begin", "end"}},  // exactly the threshold: back
      {-101, 2, -200, {"begin", "finish 2", "end"}},
      {-300, 3, -400, {"begin", "finish 3", "end"}},
      {101, 2, -200, {"begin", "finish 2", "end"}},
      {100, 2, -200, {"begin", "end"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dx);
    log.clear();
    Swipe(c.dx);
    // Lets the page animation end, so that x is compared at rest.
    StepSeconds(0.4);
    EXPECT_EQ(pager->currentPage, c.page);
    EXPECT_FLOAT_EQ(X(), c.x);
    EXPECT_EQ(log, c.log);
  }
}

TEST_F(UIScrollPageTest, TheLastPageOnlyEndsTheDrag) {
  pager->MoveToPage(5);
  StepSeconds(0.4);
  // Drops the finish entry of the move to page 5, leaving only what the swipe logs.
  log.clear();
  Swipe(-150);
  Step();
  EXPECT_EQ(pager->currentPage, 5);
  EXPECT_FLOAT_EQ(X(), -800);
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "end"}));
}

TEST_F(UIScrollPageTest, MoveToPageClampsAndSkipsThePageShown) {
  // The request is clamped to 1..5 before it is compared with the page shown: 0 becomes 1, which
  // is already there, so nothing finishes, while -3 asked from page 2 becomes 1 and does finish.
  struct Case {
    int asked, page;
    float x;
    bool finish;
  } cases[] = {{0, 1, 0, false}, {99, 5, -800, true}, {5, 5, -800, false}, {2, 2, -200, true}, {-3, 1, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    log.clear();
    pager->MoveToPage(c.asked);
    StepSeconds(0.4);
    EXPECT_EQ(pager->currentPage, c.page);
    EXPECT_FLOAT_EQ(X(), c.x);
    EXPECT_EQ(log.size(), c.finish ? 1u : 0u);
  }
}

TEST_F(UIScrollPageTest, AbsolutePagesIgnoreWhereTheDragStarted) {
  pager->isAbsolute = true;
  // The offset widens the step between pages to 210, so page 3 rests at -2 * 210 = -420.
  pager->offset = 10;
  pager->currentPage = 2;  // moves nothing
  // Off every page's resting place; the target is worked out from the page number, so these 37
  // must not show in the final x.
  content->setAnchoredPosition({-37, 0});
  Swipe(-120);
  StepSeconds(0.4);
  EXPECT_EQ(pager->currentPage, 3);
  EXPECT_FLOAT_EQ(X(), -2 * (200 + 10));
}

TEST_F(UIScrollPageTest, ADragStopsThePageAnimation) {
  pager->MoveToPage(4);
  StepSeconds(0.1);
  // Must lie strictly between 0 and page 4's rest at -3 * 200 = -600, or the drag would meet an
  // animation that had not begun or was already over.
  const float mid = X();
  EXPECT_LT(mid, 0);
  EXPECT_GT(mid, -600);
  PointerEventData d;
  pager->OnBeginDrag(d);
  StepSeconds(0.4);
  EXPECT_FLOAT_EQ(X(), mid);
}

TEST_F(UIScrollPageTest, AStretchedPagerMeasuresItsRect) {
  // Stretched over a 400-wide parent, its size delta is 0: pages are still 400 wide.
  SceneObject* parent = SceneObject::Create("Holder", content->parent()->parent(), true);
  parent->rectTransform()->setSizeDelta({400, 100});
  SceneObject* o = SceneObject::Create("Stretched", parent->transform(), true);
  o->rectTransform()->setAnchorMin({0, 0});
  o->rectTransform()->setAnchorMax({1, 1});
  o->rectTransform()->setSizeDelta({0, 0});
  auto* s = o->AddComponent<ScrollView>();
  SceneObject* c = SceneObject::Create("Content", o->transform(), true);
  c->rectTransform()->setAnchorMin({0, 0.5f});
  c->rectTransform()->setAnchorMax({0, 0.5f});
  c->rectTransform()->setPivot({0, 0.5f});
  // 1200 over a page width of 400 makes three pages, the last resting at -2 * 400 = -800.
  c->rectTransform()->setSizeDelta({1200, 100});
  s->content = c->rectTransform();
  auto* p = o->AddComponent<UIScrollPage>();
  Step();
  EXPECT_EQ(p->PageCount(), 3);
  p->MoveToPage(3);
  StepSeconds(0.4);
  EXPECT_FLOAT_EQ(c->rectTransform()->anchoredPosition().x, -800);
  // No content width: one page.
  c->rectTransform()->setSizeDelta({0, 100});
  EXPECT_EQ(p->PageCount(), 1);
}

TEST_F(UIScrollPageTest, AnInjectedSwipeReachesTheScrollViewAndThePager) {
  InputSystem& in = Engine::Instance()->System<InputSystem>();
  // The points travel 130 to the left, past the threshold of 100, and all lie within the pager's
  // 100..300 by 100..200.
  in.Drag({{250, 150}, {230, 150}, {180, 150}, {120, 150}});
  // Enough frames to play the points through to the release; the log is complete by then, while
  // the content may still be moving.
  Step(6);
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "finish 2", "end"}));
  StepSeconds(0.4);
  EXPECT_FLOAT_EQ(X(), -200);
}

}  // namespace
}  // namespace skiff::shell
