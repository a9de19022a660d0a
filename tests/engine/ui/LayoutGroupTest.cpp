/*
 * Lays out a panel of fixed-size children with a layout group, steps the engine and compares the
 * rects that come out. Panel builds a new canvas, panel and children and refills the children
 * list, which the tests then index in creation order. Settings go onto the group before Step,
 * because the results are read only after a frame has run. TopLeft turns engine coordinates into
 * offsets from the panel's top-left corner, the form in which padding, spacing and grid cells are
 * easiest to state.
 */
#include "engine/ui/LayoutGroup.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

class LayoutGroupTest : public test::EngineTest {
 protected:
  // A `size` panel on a canvas with children of the given sizes.
  SceneObject* Panel(Vector2 size, const std::vector<Vector2>& kids) {
    SceneObject* canvas = SceneObject::Create("Canvas", nullptr, true);
    canvas->AddComponent<Canvas>();
    SceneObject* p = SceneObject::Create("Panel", canvas->transform(), true);
    p->rectTransform()->setSizeDelta(size);
    // Tests that loop over cases call this once per case, so pointers to the previous panel's
    // children must not stay in the list.
    children.clear();
    for (Vector2 k : kids) {
      SceneObject* c = SceneObject::Create("Child", p->transform(), true);
      c->rectTransform()->setSizeDelta(k);
      children.push_back(c->rectTransform());
    }
    return p;
  }
  // A child's top-left corner, right of and below the panel's top-left.
  static Vector2 TopLeft(const RectTransform* c) {
    // Both rects are relative to their own pivots, so the child's local position has to be added
    // before they can be compared. Y grows upwards, hence the subtraction from the parent's top
    // edge: a parent top at 150 and a child top at 145 give 5.
    const Rect r = c->rect();
    const Rect parent = c->parentRect();
    const Vector3 p = c->localPosition();
    return {p.x + r.x - parent.x, (parent.y + parent.height) - (p.y + r.y + r.height)};
  }
  // Children of the latest Panel call, in creation order. The scene owns them, so they are no
  // longer valid once their canvas is destroyed.
  std::vector<RectTransform*> children;
};

TEST_F(LayoutGroupTest, RowsAndColumnsFollowPaddingSpacingAndAlignment) {
  // Across, the room is 200 - 10 - 20 = 170, so a centred child 50 wide starts at 10 + (170 - 50)
  // / 2 = 70 and a right-aligned one at 130. Down the column, the children and two gaps take 30 +
  // 40 + 20 + 20 = 110, so the lower alignment starts at 300 - 110 = 190. The row needs 200, more
  // than its 170, and so starts at the left padding.
  struct Case {
    bool vertical;
    TextAnchor alignment;
    std::vector<Vector2> at;  // top-left corners
  } cases[] = {
      {true, TextAnchor::UpperLeft, {{10, 5}, {10, 45}, {10, 95}}},
      {true, TextAnchor::UpperCenter, {{70, 5}, {65, 45}, {60, 95}}},
      {true, TextAnchor::LowerRight, {{130, 190}, {120, 230}, {110, 280}}},
      {false, TextAnchor::UpperLeft, {{10, 5}, {70, 5}, {140, 5}}},
      // Wider than the room: from the left, whatever the alignment.
      {false, TextAnchor::MiddleRight, {{10, 137.5f}, {70, 132.5f}, {140, 142.5f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.alignment));
    SceneObject* p = Panel({200, 300}, {{50, 30}, {60, 40}, {70, 20}});
    // The two group types don't convert to each other, so one arm is cast to their shared base to
    // give the conditional a single type.
    HorizontalOrVerticalLayoutGroup* g =
        c.vertical ? static_cast<HorizontalOrVerticalLayoutGroup*>(p->AddComponent<VerticalLayoutGroup>())
                   : p->AddComponent<HorizontalLayoutGroup>();
    // The order is left, right, top, bottom: the expected corners start 10 from the left and 5
    // from the top, and stop 20 short of the right edge.
    g->padding = {10, 20, 5, 0};
    g->spacing = 10;
    g->childAlignment = c.alignment;
    Step();
    for (size_t i = 0; i < children.size(); ++i) {
      EXPECT_NEAR(TopLeft(children[i]).x, c.at[i].x, 1e-3) << i;
      EXPECT_NEAR(TopLeft(children[i]).y, c.at[i].y, 1e-3) << i;
    }
    // Removing the canvas takes the panel and its children along, so the next case starts with a
    // scene of its own.
    Destroy(p->transform()->parent()->gameObject());
  }
}

TEST_F(LayoutGroupTest, ControlledSizesShareWhatIsLeftByFlexibleSizes) {
  SceneObject* p = Panel({300, 100}, {{10, 10}, {10, 10}, {10, 10}});
  auto* g = p->AddComponent<HorizontalLayoutGroup>();
  g->childControlWidth = true;
  g->childControlHeight = true;
  g->childForceExpandHeight = true;
  // The preferred widths use 100 of the 300, and the remaining 200 is split 1 to 3. The first
  // child gets 50 + 50 = 100, the second 50 + 150 = 200, starting where the first ends.
  struct Element {
    float preferred, flexible;
  } elements[] = {{50, 1}, {50, 3}};
  for (int i = 0; i < 2; ++i) {
    auto* e = children[i]->gameObject()->AddComponent<LayoutElement>();
    e->preferredWidth = elements[i].preferred;
    e->flexibleWidth = elements[i].flexible;
  }
  // Left out: the third, by its element.
  children[2]->gameObject()->AddComponent<LayoutElement>()->ignoreLayout = true;
  Step();
  EXPECT_FLOAT_EQ(children[0]->rect().width, 100);
  EXPECT_FLOAT_EQ(children[1]->rect().width, 200);
  EXPECT_FLOAT_EQ(children[1]->rect().height, 100);
  EXPECT_FLOAT_EQ(TopLeft(children[1]).x, 100);
  EXPECT_EQ(children[2]->sizeDelta(), (Vector2{10, 10}));
}

TEST_F(LayoutGroupTest, GridsFillRowsByTheirConstraint) {
  struct Case {
    GridConstraint constraint;
    int count;
    int columns, rows;
  } cases[] = {
      {GridConstraint::Flexible, 0, 3, 3},  // (200 + 10) / 60: three fit
      {GridConstraint::FixedColumnCount, 2, 2, 4},
      {GridConstraint::FixedRowCount, 2, 4, 2},
      {GridConstraint::FixedColumnCount, -1, 1, 7},  // below 1 counts as 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    // The children start at 1 x 1, so a later size of 50 x 50 can only come from the group's cell
    // size.
    SceneObject* p = Panel({200, 300}, std::vector<Vector2>(7, Vector2{1, 1}));
    auto* g = p->AddComponent<GridLayoutGroup>();
    g->cellSize = {50, 50};
    g->spacing = {10, 10};
    g->constraint = c.constraint;
    g->constraintCount = c.count;
    Step();
    int cols = 0, rows = 0;
    g->Grid(7, &cols, &rows);
    EXPECT_EQ(cols, c.columns);
    EXPECT_EQ(rows, c.rows);
    // Index 4 lies beyond the first row in each case, so it checks wrapping as well as the
    // 60-pixel stride of cell plus gap. With three columns it is in column 1, row 1, at (60, 60);
    // with two it is at (0, 120).
    const RectTransform* fifth = children[4];
    EXPECT_EQ(TopLeft(fifth),
              (Vector2{static_cast<float>((4 % c.columns) * 60), static_cast<float>((4 / c.columns) * 60)}));
    EXPECT_EQ(fifth->sizeDelta(), (Vector2{50, 50}));
    // Axis 1 is the height. The last row has no gap after it, so three rows need 3 * 60 - 10 =
    // 170.
    EXPECT_FLOAT_EQ(g->PreferredSize(1), c.rows * 60 - 10);
    Destroy(p->transform()->parent()->gameObject());
  }
}

TEST_F(LayoutGroupTest, AFitterSizesTheRectToItsGroup) {
  // Neither 200 nor 10 matches the fitted size, so both axes must really change. The width becomes
  // that of the widest child, 70, as the side padding is zero.
  SceneObject* p = Panel({200, 10}, {{50, 30}, {60, 40}, {70, 20}});
  auto* g = p->AddComponent<VerticalLayoutGroup>();
  g->padding = {0, 0, 5, 5};
  g->spacing = 10;
  auto* f = p->AddComponent<ContentSizeFitter>();
  f->verticalFit = FitMode::PreferredSize;
  f->horizontalFit = FitMode::PreferredSize;
  Step();
  EXPECT_FLOAT_EQ(p->rectTransform()->rect().height, 5 + 30 + 10 + 40 + 10 + 20 + 5);
  EXPECT_FLOAT_EQ(p->rectTransform()->rect().width, 70);
  // A child grows: the fitter follows at the next frame.
  children[0]->setSizeDelta({50, 130});
  Step();
  // The first child went from 30 to 130 high, which takes the total from 120 to 220.
  EXPECT_FLOAT_EQ(p->rectTransform()->rect().height, 220);
}

TEST_F(LayoutGroupTest, GroupsRebuildOnlyWhenSomethingTheyReadChanged) {
  SceneObject* p = Panel({200, 300}, {{50, 30}, {60, 40}});
  auto* g = p->AddComponent<VerticalLayoutGroup>();
  // Several frames with nothing changed must still count as the one first rebuild.
  Step(5);
  EXPECT_EQ(g->rebuildCount(), 1);
  // The changes pile up on one panel, so their order matters: the first child is already off when
  // the second is resized, which leaves the resize to a child that still takes part.
  struct Change {
    const char* what;
    std::function<void()> make;
  } changes[] = {
      {"spacing", [&] { g->spacing = 4; }},
      {"a new child", [&] { SceneObject::Create("More", p->transform(), true); }},
      {"a child off", [&] { children[0]->gameObject()->SetActive(false); }},
      {"a child's size",
       [&] {
         children[1]->setSizeDelta({10, 10});
       }},
      {"the rect's size",
       [&] {
         p->rectTransform()->setSizeDelta({100, 100});
       }},
      {"asked", [&] { g->SetDirty(); }},
  };
  int expected = 1;
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    c.make();
    Step(3);
    // Each change may add exactly one rebuild, even though three frames pass after it.
    EXPECT_EQ(g->rebuildCount(), ++expected);
  }
}

}  // namespace
}  // namespace skiff
