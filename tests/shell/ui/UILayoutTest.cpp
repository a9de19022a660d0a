/*
 * Tests virtual lists and grids, which show many entries with a small pool of item views. Scene
 * builds a scroll view, a content object and an item template; Layout adds the layout under test,
 * hooks its callbacks and steps once so the pool exists. ExpectBound then works out by itself,
 * from a Geo, which slots should be visible and where their views belong. The records in created,
 * updates and bound pile up across scenes, so a test that counts them has to clear them. Slots run
 * from 0, the indices given to onUpdate from 1.
 */
#include "shell/ui/UILayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "engine/input/InputSystem.h"
#include "engine/lua/LuaPush.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "shell/ui/UILayoutHorizontal.h"
#include "shell/ui/UILayoutHorizontalTiled.h"
#include "shell/ui/UILayoutVertical.h"
#include "shell/ui/UILayoutVerticalTiled.h"
#include "shell/ui/UIScrollNumber.h"
#include "shell/ui/UIScrollPage.h"
#include "shell/ui/UIScrollRect.h"
#include "shell/ui/UiTypes.h"
#include "tests/engine/lua/LuaFixture.h"

namespace skiff::shell {
namespace {

// The geometry a test expects of a layout, by the layout's own fields.
struct Geo {
  bool vertical = true;
  // Entries side by side in one line across the scroll axis; 1 for a plain list.
  int limit = 1;
  double stepX = 100, stepY = 100;  // cell plus spacing
  double cellAlong = 100;           // the cell's size along the scroll axis
  RectOffset pad;
  // Expected anchored position of the view showing `slot`.
  Vector2 Pos(int64_t slot, bool grid) const {
    // With 3 columns slot 4 is column 1, row 1 and lands at (100, -100). A horizontal grid fills
    // downwards first, so there slot 3 is column 1, row 0.
    int64_t col = 0, row = 0;
    if (grid) {
      col = vertical ? slot % limit : slot / limit;
      row = vertical ? slot / limit : slot % limit;
    } else {
      (vertical ? row : col) = slot;
    }
    // y is negative because rows go down from the content's top edge.
    return {static_cast<float>(col * stepX + pad.left), static_cast<float>(-row * stepY - pad.top)};
  }
};

class UILayoutTest : public test::LuaTest {
 protected:
  // The scripts see the shell's widgets from the state's start.
  void RegisterTypes() override {
    test::LuaTest::RegisterTypes();
    RegisterUiTypes();
  }
  // A scroll view of `viewSize` at (100, 100) on an overlay canvas, its
  // content and an item template (inactive, 100 x 100, an image).
  void Scene(Vector2 viewSize, bool scrollRect = false) {
    SceneObject* canvas = SceneObject::Create("Canvas", nullptr, true);
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<GraphicRaycaster>();
    view = SceneObject::Create("View", canvas->transform(), true);
    RectTransform* vr = view->rectTransform();
    // Anchors and pivot at the lower left put the view's corner at (100, 100), so a 300 by 500
    // view covers x 100 to 400 and y 100 to 600. The drags below start inside that area.
    vr->setAnchorMin({0, 0});
    vr->setAnchorMax({0, 0});
    vr->setPivot({0, 0});
    vr->setSizeDelta(viewSize);
    vr->setAnchoredPosition({100, 100});
    view->AddComponent<Image>();
    // The tests that jump need UIScrollRect, whose SetPosition they call after a cast.
    scroll = scrollRect ? view->AddComponent<UIScrollRect>() : view->AddComponent<ScrollView>();
    contentObject = SceneObject::Create("Content", view->transform(), true);
    scroll->content = contentObject->rectTransform();
    templ = SceneObject::Create("Item", nullptr, true);
    templ->rectTransform()->setSizeDelta({100, 100});
    templ->AddComponent<Image>();
    templ->SetActive(false);
  }
  template <class L>
  L* Layout(int32_t n, void (*setup)(L&) = nullptr) {
    L* l = contentObject->AddComponent<L>();
    // setup is a plain function pointer, so the lambdas passed in cannot capture. It runs before
    // the first Step, while no pool exists yet.
    if (setup) setup(*l);
    l->onCreate = [this](SceneObject* o) { created.push_back(o); };
    l->onUpdate = [this](SceneObject* o, int32_t i) {
      updates.emplace_back(o, i);
      // Kept across passes: a view that stays on its slot is not bound again, yet its entry is
      // still known here.
      bound[o] = i;
    };
    l->setItemRenderer(templ);
    l->SetDataCount(n);
    layout = l;
    Step();
    return l;
  }
  RectTransform* content() const { return contentObject->rectTransform(); }

  // Every active view sits at its slot and shows slot + 1; every entry
  // whose cell meets the visible area has a view; views past N are off.
  void ExpectBound(const Geo& g, bool grid) {
    const int n = layout->poolSize();
    const int32_t count = layout->DataCount();
    std::set<int64_t> slots;
    for (int k = 0; k < n; ++k) {
      RectTransform* item = layout->Item(k);
      ASSERT_NE(item, nullptr);
      // Views are switched by index: with 3 entries views 0 to 2 are on and the rest off, whatever
      // the scroll position.
      EXPECT_EQ(item->gameObject()->activeSelf(), k < count) << "view " << k;
      if (k >= count) continue;
      const int64_t slot = layout->SlotOf(k);
      ASSERT_GE(slot, 0);
      ASSERT_LT(slot, count);
      EXPECT_EQ(bound[item->gameObject()], slot + 1) << "view " << k;
      const Vector2 want = g.Pos(slot, grid), got = item->anchoredPosition();
      // Floats near 100,000,000, the far end of a million rows of 100, are 8 apart, so a fixed
      // margin of 0.01 could fail there; the relative part allows 100.
      EXPECT_NEAR(got.x, want.x, std::fabs(want.x) * 1e-6 + 0.01) << "view " << k;
      EXPECT_NEAR(got.y, want.y, std::fabs(want.y) * 1e-6 + 0.01) << "view " << k;
      EXPECT_TRUE(slots.insert(slot).second) << "two views on slot " << slot;
    }
    // The visible stretch along the scroll axis, from the content's top or left.
    const Vector2 cp = content()->anchoredPosition();
    const Rect vr = view->rectTransform()->rect();
    // Scrolling on moves the content up, to larger y, or left, to smaller x.
    const double from = g.vertical ? cp.y : -cp.x;
    const double to = from + (g.vertical ? vr.height : vr.width);
    const double step = g.vertical ? g.stepY : g.stepX;
    const double start = g.vertical ? g.pad.top : g.pad.left;
    // Rounded up, so 50 entries in threes make 17 lines.
    const int64_t lines = (count + g.limit - 1) / g.limit;
    const int64_t first =
        std::max<int64_t>(0, static_cast<int64_t>(std::floor((from - start - g.cellAlong) / step)) + 1);
    // A cell starting right at the far edge shows nothing.
    const int64_t last = std::min<int64_t>(lines - 1, static_cast<int64_t>(std::ceil((to - start) / step)) - 1);
    // When the content has been scrolled wholly past the view, last falls below first and only the
    // checks on the views themselves remain.
    for (int64_t line = first; line <= last; ++line)
      for (int64_t j = 0; j < g.limit; ++j) {
        const int64_t slot = line * g.limit + j;
        if (slot < count) {
          EXPECT_TRUE(slots.count(slot)) << "entry " << slot << " visible but not shown; y " << cp.y << " x " << cp.x
                                         << " first " << *slots.begin() << " last " << *slots.rbegin();
        }
      }
  }

  InputSystem& In() { return Engine::Instance()->System<InputSystem>(); }

  SceneObject* view = nullptr;
  ScrollView* scroll = nullptr;
  SceneObject* contentObject = nullptr;
  SceneObject* templ = nullptr;
  UILayout* layout = nullptr;
  std::vector<SceneObject*> created;
  std::vector<std::pair<SceneObject*, int32_t>> updates;
  std::map<SceneObject*, int32_t> bound;
};

TEST_F(UILayoutTest, AVerticalListPoolsWhatFitsAndBindsFromOne) {
  // Spacing lies between entries only, so one 5 is taken off: 3 * 105 + 30 - 5 = 340. The same sum
  // is used for no entries, giving 25.
  struct Case {
    int32_t count;
    float height;  // of the content
  } cases[] = {
      {0, 10 + 20 - 5},            // none active, nothing bound
      {3, 3 * 105 + 10 + 20 - 5},  // below the pool: 0 ... 2 bound 1 ... 3
      {1000, 1000 * 105 + 25},     // 500 / 105 rounds up to 5, plus one
      {-4, 25},                    // a negative count is 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    Scene({300, 500});
    auto* l = Layout<UILayoutVertical>(
        c.count, +[](UILayoutVertical& v) {
          v.spacing = 5;
          v.padding = {1, 2, 10, 20};
        });
    // The spare row covers the far edge while the first row is only partly scrolled out. The pool
    // is as large for 0 entries as for 1000.
    EXPECT_EQ(l->poolSize(), 6);
    EXPECT_EQ(created.size(), 6u);
    EXPECT_EQ(l->DataCount(), std::max(0, c.count));
    EXPECT_FLOAT_EQ(content()->rect().height, c.height);
    ASSERT_EQ(updates.size(), static_cast<size_t>(std::min(6, std::max(0, c.count))));
    for (size_t i = 0; i < updates.size(); ++i) EXPECT_EQ(updates[i].second, static_cast<int32_t>(i + 1));
    Geo g;
    g.stepY = 105;
    g.pad = {1, 2, 10, 20};
    ExpectBound(g, false);
    // The next case builds a scene of its own.
    Destroy(view->transform()->root()->gameObject());
    Destroy(templ);
    // Destroy takes effect with a Step, so the records are cleared after it; they hold pointers to
    // views that are gone by then.
    Step();
    created.clear();
    updates.clear();
    bound.clear();
  }
}

TEST_F(UILayoutTest, FiveHundredUnitsOfHundredUnitCellsAreSixViews) {
  Scene({300, 500});
  auto* l = Layout<UILayoutVertical>(
      1000, +[](UILayoutVertical& v) {
        v.padding = {0, 0, 7, 3};
      });
  EXPECT_EQ(l->poolSize(), 6);
  EXPECT_FLOAT_EQ(content()->rect().height, 100000 + 10);
  ASSERT_FALSE(updates.empty());
  EXPECT_EQ(updates.front().second, 1);
  // Writing the count stores it; InvalidateBounds sizes the content and binds nothing.
  updates.clear();
  l->setDataCount(50);
  EXPECT_FLOAT_EQ(content()->rect().height, 100000 + 10);
  l->InvalidateBounds();
  EXPECT_FLOAT_EQ(content()->rect().height, 5000 + 10);
  EXPECT_TRUE(updates.empty());
}

TEST_F(UILayoutTest, GridsPlaceByColumnAndRow) {
  Geo g;
  Scene({300, 200});
  auto* vt = Layout<UILayoutVerticalTiled>(
      50, +[](UILayoutVerticalTiled& v) { v.columnLimit = 3; });
  // 200 / 100 is 2 rows, plus a spare one, by 3 columns.
  EXPECT_EQ(vt->poolSize(), 3 * 3);
  EXPECT_EQ(vt->Item(4)->anchoredPosition(), (Vector2{100, -100}));  // column 1, row 1
  g.limit = 3;
  ExpectBound(g, true);

  Scene({200, 300});
  auto* ht = Layout<UILayoutHorizontalTiled>(
      50, +[](UILayoutHorizontalTiled& h) { h.rowLimit = 3; });
  EXPECT_EQ(ht->poolSize(), 3 * 3);
  EXPECT_EQ(ht->Item(4)->anchoredPosition(), (Vector2{100, -100}));  // column 1, row 1
  EXPECT_EQ(ht->Item(3)->anchoredPosition(), (Vector2{100, 0}));     // column 1, row 0
  EXPECT_FLOAT_EQ(content()->rect().width, 17 * 100);
  g.vertical = false;
  ExpectBound(g, true);
}

TEST_F(UILayoutTest, SevenEntriesInThreeColumnsLeaveTheLastTwoCellsEmpty) {
  Scene({300, 100});
  auto* l = Layout<UILayoutVerticalTiled>(
      7, +[](UILayoutVerticalTiled& v) { v.columnLimit = 3; });
  EXPECT_FLOAT_EQ(content()->rect().height, 300);
  EXPECT_EQ(l->poolSize(), 6);
  // Unrestricted leaves the content where the test puts it, even at 1000 with only 300 units of
  // content.
  scroll->movementType = MovementType::Unrestricted;
  for (float y : {100.0f, 200.0f, 300.0f, 1000.0f}) {
    content()->setAnchoredPosition({0, y});
    Step();
    for (int k = 0; k < l->poolSize(); ++k)
      if (l->Item(k)->gameObject()->activeSelf()) {
        // The third row has cells for slots 6, 7 and 8, but only slot 6 has an entry.
        EXPECT_LT(l->SlotOf(k), 7) << "at " << y;
      }
  }
}

TEST_F(UILayoutTest, LimitsBelowOneCountAsOne) {
  Scene({300, 200});
  auto* l = Layout<UILayoutVerticalTiled>(
      10, +[](UILayoutVerticalTiled& v) { v.columnLimit = 0; });
  EXPECT_EQ(l->poolSize(), 3);
  EXPECT_FLOAT_EQ(content()->rect().width, 100);
}

TEST_F(UILayoutTest, NoCellSpanOrNoScrollViewIsAnErrorAndNoPool) {
  // Cell plus spacing is 0, 0 and -50 in the first three, then not a number and infinite. Dividing
  // the view by such a step gives no usable pool size.
  struct Case {
    float cell, spacing;
  } cases[] = {{0, 0}, {100, -100}, {100, -150}, {NAN, 0}, {INFINITY, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    Scene({300, 500});
    mConsole->Clear();
    // The setup lambda cannot capture, but it can reach a static, which is set anew for each case.
    static Case current;
    current = c;
    auto* l = Layout<UILayoutVertical>(
        10, +[](UILayoutVertical& v) {
          v.cellHeight = current.cell;
          v.spacing = current.spacing;
        });
    EXPECT_EQ(mConsole->Count("UILayoutVertical on Content: cell size plus spacing must be above 0"), 1)
        << mConsole->Dump();
    EXPECT_EQ(l->poolSize(), 0);
    // Refreshing, a new count and scrolling must each do nothing on a list without a pool.
    l->Refresh();
    l->SetDataCount(5);
    content()->setAnchoredPosition({0, 300});
    Step();
    EXPECT_TRUE(updates.empty());
  }
  // On an object outside any scroll view: one error, then it does nothing.
  mConsole->Clear();
  SceneObject* lone = SceneObject::Create("Lone", nullptr, true);
  auto* l = lone->AddComponent<UILayoutVertical>();
  l->setItemRenderer(templ);
  l->SetDataCount(3);
  // Several frames and a Rebuild, so an error repeated per frame or call would show in the count.
  Step(3);
  l->Rebuild();
  EXPECT_EQ(mConsole->Count("UILayoutVertical on Lone: no scroll view on the object or its parents"), 1);
  EXPECT_EQ(l->poolSize(), 0);
}

TEST_F(UILayoutTest, ATemplateHoldingTheListMakesNoPool) {
  Scene({300, 500});
  auto* l = contentObject->AddComponent<UILayoutVertical>();
  // view is an ancestor of the layout's own object, so a copy of it would contain another list.
  l->setItemRenderer(view);
  l->SetDataCount(10);
  Step(2);
  EXPECT_EQ(l->poolSize(), 0);
  EXPECT_EQ(mConsole->Count("UILayoutVertical on Content: the item template View holds the list itself"), 1);
}

TEST_F(UILayoutTest, PoolsAreCapped) {
  Scene({300, 500});
  // 500 over 1/128 asks 64,001 views.
  auto* l = Layout<UILayoutVertical>(
      100000, +[](UILayoutVertical& v) { v.cellHeight = 1.0f / 128; });
  // 1 / 128 is exact in binary, so 500 * 128 = 64000, plus the spare one, comes out without
  // rounding.
  EXPECT_EQ(l->poolSize(), UILayout::DEFAULT_POOL_LIMIT);
  EXPECT_EQ(mConsole->Count("UILayoutVertical on Content: a pool of 64001 item views asked, capped at 4096"), 1)
      << mConsole->Dump();
  Scene({300, 500});
  auto* grid = Layout<UILayoutVerticalTiled>(
      100, +[](UILayoutVerticalTiled& v) {
        v.columnLimit = 3;
        v.poolLimit = 10;  // a whole number of rows: 9
      });
  // Without the limit it would be 6 rows of 3, 18 views; 10 is rounded down to 3 rows so that no
  // row is left incomplete.
  EXPECT_EQ(grid->poolSize(), 9);
}

TEST_F(UILayoutTest, SettingsBeforeStartMakeOnePoolAndOnePass) {
  Scene({300, 500});
  // Wired by hand, since Layout would Step before the later settings are made.
  auto* l = contentObject->AddComponent<UILayoutVertical>();
  l->onCreate = [this](SceneObject* o) { created.push_back(o); };
  l->onUpdate = [this](SceneObject* o, int32_t i) { updates.emplace_back(o, i); };
  l->setItemRenderer(templ);
  l->SetDataCount(2);
  l->InvalidateRender();
  l->SetDataCount(20);
  EXPECT_TRUE(created.empty());
  Step();
  EXPECT_EQ(created.size(), 6u);
  // Six and not more: only the last count, 20, was laid out.
  EXPECT_EQ(updates.size(), 6u);
  // The same template again changes nothing; another rebuilds the pool
  // without laying it out.
  l->setItemRenderer(templ);
  EXPECT_EQ(created.size(), 6u);
  SceneObject* other = SceneObject::Create("Other", nullptr, true);
  l->setItemRenderer(other);
  EXPECT_EQ(created.size(), 12u);
  EXPECT_EQ(updates.size(), 6u);
}

TEST_F(UILayoutTest, ShrinkingAndRefreshKeepsThePlaceAndPullsViewsBack) {
  Scene({300, 500});
  auto* l = Layout<UILayoutVertical>(
      100, +[](UILayoutVertical& v) {
        v.padding = {0, 0, 250, 0};
      });
  Geo g;
  g.pad = {0, 0, 250, 0};
  // Keeps y at 4000 when fewer entries leave the content shorter than that.
  scroll->movementType = MovementType::Unrestricted;
  content()->setAnchoredPosition({0, 4000});
  Step();
  ExpectBound(g, false);
  struct Case {
    int32_t count;
    float y;  // content position after the refresh
  } cases[] = {{45, 4000}, {42, 4000}, {3, 4000}, {0, 4000}, {60, 4000}};
  // 45 entries end at 250 + 4500 = 4750, past the visible stretch of 4000 to 4500; 42 end inside
  // it at 4450. With 3 the content ends at 550, so nothing is visible, yet the views must still
  // sit on slots 0 to 2.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    l->setDataCount(c.count);
    l->Refresh();
    EXPECT_EQ(content()->anchoredPosition().y, c.y);
    ExpectBound(g, false);
  }
  l->Clear();
  for (int k = 0; k < l->poolSize(); ++k) EXPECT_FALSE(l->Item(k)->gameObject()->activeSelf());
  l->setDataCount(60);
  // Refresh kept the place; Rebuild goes back to the start.
  l->Rebuild();
  EXPECT_EQ(content()->anchoredPosition().y, 0);
  ExpectBound(g, false);
}

TEST_F(UILayoutTest, ChangesFromTheCallbacksRunAfterThePass) {
  Scene({300, 500});
  auto* l = contentObject->AddComponent<UILayoutVertical>();
  std::vector<int32_t> seen;
  l->onUpdate = [&](SceneObject*, int32_t i) {
    seen.push_back(i);
    // The size test makes the change happen once; without it each new pass would ask for another.
    if (seen.size() == 1) l->SetDataCount(2);  // in the middle of the first pass
  };
  l->setItemRenderer(templ);
  l->SetDataCount(10);
  Step();
  // The first pass finishes its six entries before the new count takes over and binds 1 and 2
  // afresh.
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 1, 2}));
  EXPECT_EQ(l->DataCount(), 2);
  EXPECT_TRUE(l->Item(1)->gameObject()->activeSelf());
  EXPECT_FALSE(l->Item(2)->gameObject()->activeSelf());
}

TEST_F(UILayoutTest, ADestroyedLayoutHearsNoMoreScrolling) {
  Scene({300, 500});
  auto* l = Layout<UILayoutVertical>(100);
  Destroy(l);
  Step();
  updates.clear();
  scroll->movementType = MovementType::Unrestricted;
  // The scroll view and content are still there and do move; a listener left on them would reach
  // the destroyed layout.
  content()->setAnchoredPosition({0, 3000});
  Step(2);
  EXPECT_TRUE(updates.empty());
}

TEST_F(UILayoutTest, ScriptsDriveTheListThroughUILayout) {
  Scene({300, 500});
  auto* l = contentObject->AddComponent<UILayoutVertical>();
  LuaPushObject(mLua->L(), l);
  lua_setglobal(mLua->L(), "list");
  LuaPushObject(mLua->L(), templ);
  lua_setglobal(mLua->L(), "template");
  ASSERT_TRUE(Run(R"(
    made, shown = 0, {}
    list.onCreate = function(go) made = made + 1 end
    list.onUpdate = function(go, index) shown[#shown + 1] = index end
    list.ItemRenderer = template
    list:SetDataCount(3)
  )"));
  Step();
  // The pool is sized by the view's height, so six are made though three entries exist.
  EXPECT_EQ(Eval("made"), "6");
  EXPECT_EQ(Eval("table.concat(shown, ',')"), "1,2,3");
  EXPECT_EQ(Eval("list.DataCount"), "3");
  // The cell fields are the content's, not the scripts'.
  EXPECT_FALSE(ErrorOf("list.cellHeight = 5").empty());
  EXPECT_EQ(l->cellHeight, 100);
  EXPECT_NE(ErrorOf("list:SetDataCount('many')").find("invalid arguments to method: UILayout.SetDataCount"),
            std::string::npos);
}

TEST_F(UILayoutTest, ATemplateSetsTheCellFields) {
  SceneObject* canvas = SceneObject::Create("Canvas", nullptr, true);
  canvas->AddComponent<Canvas>();
  SceneObject* built = InstantiateTemplate(nlohmann::json::parse(R"({
    "name": "Bag",
    "components": [
      {"component": "RectTransform", "sizeDelta": [300, 200]},
      {"component": "ScrollView", "content": {"path": "Content", "component": "RectTransform"}}
    ],
    "children": [{"name": "Content", "components": [
      {"component": "UILayoutVerticalTiled", "cellWidth": 40, "cellHeight": 30, "spacing": [10, 20],
       "columnLimit": 4, "padding": [1, 0, 2, 0], "poolLimit": 100}
    ]}]
  })"),
                                           canvas->transform());
  ASSERT_NE(built, nullptr);
  auto* grid = built->transform()->Find("Content")->gameObject()->GetComponent<UILayoutVerticalTiled>();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->cellWidth, 40);
  EXPECT_EQ(grid->cellHeight, 30);
  EXPECT_EQ(grid->spacing, (Vector2{10, 20}));
  EXPECT_EQ(grid->columnLimit, 4);
  EXPECT_EQ(grid->padding, (RectOffset{1, 0, 2, 0}));
  EXPECT_EQ(grid->poolLimit, 100);
  // Scene was not called, so templ is null here and a fresh object serves as the item. The
  // positions below come from the cell fields.
  grid->setItemRenderer(templ ? templ : SceneObject::Create("Item", nullptr, true));
  grid->SetDataCount(9);
  Step();
  EXPECT_EQ(grid->poolSize(), 4 * (4 + 1));  // 200 over 50, plus a row
  // Slot 5 in 4 columns is column 1, row 1: x is 40 + 10 plus left padding 1, y is 30 + 20 plus
  // top padding 2, downwards. Padding is written left first and top third.
  EXPECT_EQ(grid->Item(5)->anchoredPosition(), (Vector2{50 + 1, -50 - 2}));
}

// Scrolling a million entries: drags, flings and jumps move views, never
// make or destroy one, bind only the views that moved, each to its slot.
class MillionTest : public UILayoutTest {
 protected:
  static constexpr int32_t N = 1'000'000;
  template <class L>
  void Check(Geo g, bool grid, L* l, const char* what) {
    SCOPED_TRACE(what);
    // The counts and the identity of each view are compared with the remembered pool, so making,
    // destroying or reordering views would show.
    EXPECT_EQ(created.size(), static_cast<size_t>(l->poolSize()));
    EXPECT_EQ(contentObject->transform()->childCount(), l->poolSize());
    for (int k = 0; k < l->poolSize(); ++k) EXPECT_EQ(l->Item(k)->gameObject(), pool[k]);
    // onUpdate exactly for the views whose slot changed.
    std::set<SceneObject*> moved, called;
    for (int k = 0; k < l->poolSize(); ++k)
      if (l->SlotOf(k) != slots[k]) moved.insert(pool[k]);
    for (const auto& [o, i] : updates) called.insert(o);
    EXPECT_EQ(called, moved);
    // The sets alone would miss a view bound twice in one frame.
    EXPECT_EQ(updates.size(), moved.size());
    updates.clear();
    // The baseline for the next frame. Check has to run after every Step, or the moves of two
    // frames would mix.
    for (int k = 0; k < l->poolSize(); ++k) slots[k] = l->SlotOf(k);
    ExpectBound(g, grid);
  }
  void Remember() {
    pool.clear();
    slots.clear();
    for (int k = 0; k < layout->poolSize(); ++k) {
      pool.push_back(layout->Item(k)->gameObject());
      slots.push_back(layout->SlotOf(k));
    }
    updates.clear();
  }
  std::vector<SceneObject*> pool;
  std::vector<int64_t> slots;
};

TEST_F(MillionTest, AVerticalListFollowsDragsFlingsAndJumps) {
  Scene({300, 500}, true);
  auto* l = Layout<UILayoutVertical>(
      N, +[](UILayoutVertical& v) {
        v.padding = {0, 0, 130, 0};
      });
  Geo g;
  g.pad = {0, 0, 130, 0};
  auto* rect = static_cast<UIScrollRect*>(scroll);
  // Taken once the pool exists. It also drops the first pass's updates, which Check would
  // otherwise count as moves.
  Remember();
  // A drag upwards, one frame per move, then the glide it leaves.
  In().Drag({{200, 150}, {200, 200}, {200, 300}, {200, 420}, {200, 560}});
  for (int f = 0; f < 6; ++f) {
    Step();
    Check(g, false, l, "drag");
  }
  // The pointer travels 410 units up, so more than 300 shows that the drag took hold.
  EXPECT_GT(content()->anchoredPosition().y, 300);
  for (int f = 0; f < 40; ++f) {
    Step();
    Check(g, false, l, "glide");
  }
  // A fling far faster than a pool span a frame.
  scroll->setVelocity({0, 500000});
  for (int f = 0; f < 10; ++f) {
    Step();
    Check(g, false, l, "fling");
  }
  // Position 0 is the bottom end and 1 the top, so the closing check relies on the last jump going
  // to 0.
  for (float v : {0.5f, 0.0f, 0.999f, 1.0f, 0.25f, 0.0f}) {
    rect->SetPosition(v, 1);
    Step();
    Check(g, false, l, "jump");
  }
  // At the far end the last entry is shown.
  bool last = false;
  for (int k = 0; k < l->poolSize(); ++k) last = last || l->SlotOf(k) == N - 1;
  EXPECT_TRUE(last);
}

TEST_F(MillionTest, GridsAndTheHorizontalListFollowDragsFlingsAndJumps) {
  for (int which = 0; which < 3; ++which) {
    SCOPED_TRACE(which);
    // Fresh in each round, so fields a branch leaves out are back at their defaults.
    Geo g;
    if (which == 0) {
      Scene({500, 300}, true);
      Layout<UILayoutHorizontal>(
          N, +[](UILayoutHorizontal& h) {
            h.spacing = 10;
            h.padding = {220, 0, 0, 0};
          });
      g.vertical = false;
      g.stepX = 110;
      g.pad = {220, 0, 0, 0};
    } else if (which == 1) {
      Scene({300, 500}, true);
      Layout<UILayoutVerticalTiled>(
          N, +[](UILayoutVerticalTiled& v) {
            v.columnLimit = 3;
            v.padding = {5, 0, 150, 0};
          });
      g.limit = 3;
      g.pad = {5, 0, 150, 0};
    } else {
      Scene({500, 300}, true);
      Layout<UILayoutHorizontalTiled>(
          N, +[](UILayoutHorizontalTiled& h) {
            h.rowLimit = 3;
            h.spacing = {20, 0};
          });
      g.vertical = false;
      g.limit = 3;
      g.stepX = 120;
    }
    // SetPosition takes 0 for the horizontal axis and 1 for the vertical one.
    const int axis = g.vertical ? 1 : 0;
    auto* rect = static_cast<UIScrollRect*>(scroll);
    Remember();
    // A drag towards the end, the glide after it, then a fling far past a span a frame.
    if (g.vertical)
      In().Drag({{250, 150}, {250, 200}, {250, 320}, {250, 450}, {250, 580}});
    else
      In().Drag({{550, 250}, {500, 250}, {380, 250}, {250, 250}, {120, 250}});
    for (int f = 0; f < 30; ++f) {
      Step();
      Check(g, which != 0, layout, "drag");
    }
    EXPECT_GT(g.vertical ? content()->anchoredPosition().y : -content()->anchoredPosition().x, 300);
    // The velocity has the sign of the content's movement: towards later entries is positive y in
    // a vertical layout and negative x in a horizontal one.
    scroll->setVelocity(g.vertical ? Vector2{0, 400000} : Vector2{-400000, 0});
    for (int f = 0; f < 8; ++f) {
      Step();
      Check(g, which != 0, layout, "fling");
    }
    for (float v : {0.5f, 1.0f, 0.0f, 0.3333f, 0.999999f}) {
      rect->SetPosition(v, axis);
      Step();
      Check(g, which != 0, layout, "jump");
    }
    // The next case builds a scene of its own.
    Destroy(view->transform()->root()->gameObject());
    Destroy(templ);
    Step();
    created.clear();
    bound.clear();
  }
}

}  // namespace
}  // namespace skiff::shell
