// The world level's controller: the grid made from `size` and the block
// layer of a level template (as skiff-pack writes it), paths turned into
// corner points and walked segment by segment, direct movement checked
// against the grid, depth sorting, the follow camera and presses to cells.
#include "shell/world/SceneController.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/camera2d/Confiner2D.h"
#include "engine/camera2d/VirtualCamera2D.h"
#include "engine/core/Engine.h"
#include "engine/core/Template.h"
#include "engine/input/InputSystem.h"
#include "engine/lua/LuaState.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/tilemap/Tilemap.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "shell/core/AppConst.h"
#include "shell/world/MainCharacterAnimation.h"
#include "tests/shell/world/WorldFixture.h"

namespace skiff::shell {
namespace {

using json = nlohmann::json;
using Points = std::vector<Vector3>;
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

std::vector<Position> Cells(std::initializer_list<Position> c) { return c; }

// Rows top (largest y) first; '#' is a block tile.
json Level(const std::vector<std::string>& rows, json size = json()) {
  // The rows must not be empty and should all have the width of the first, which sets the width
  // for the whole level.
  const int h = static_cast<int>(rows.size());
  const int w = static_cast<int>(rows[0].size());
  json cells = json::array();
  // Cells are written row by row from the bottom, while the text starts at the top, hence the
  // flipped index. With three rows, y = 0 reads rows[2] and y = 2 reads rows[0].
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      cells.push_back(rows[static_cast<size_t>(h - 1 - y)][static_cast<size_t>(x)] == '#' ? 1 : 0);
  // A caller may pass a size that disagrees with the tiles, which is how the tests reach odd grid
  // sizes without changing the map.
  if (size.is_null()) size = {w, h};
  // The order of the entries matters. The block reference "#0" points at the first child, and the
  // test for missing parts erases the collider and the camera by their index 1.
  return {{"name", "Level"},
          {"components",
           {{{"component", "SceneController"}, {"size", size}, {"block", {{"path", "#0"}, {"component", "Tilemap"}}}},
            {{"component", "BoxCollider2D"}, {"size", {w, h}}, {"offset", {w / 2.0, h / 2.0}}}}},
          {"children",
           {{{"name", "block"},
             {"components",
              {{{"component", "Tilemap"},
                {"cellBounds", {0, 0, w, h}},
                {"tiles", {{"sprites", {nullptr}}, {"cells", cells}}}}}}},
            {{"name", "VirtualCamera"},
             {"tag", "VirtualCamera"},
             {"components", {{{"component", "VirtualCamera2D"}}, {{"component", "Confiner2D"}}}}}}}};
}

// Fixture that builds levels from text maps and records what the walker does. mStops and mWalked
// grow until a test clears them.
class SceneControllerTest : public test::WorldTest {
 protected:
  // A failed template is reported with its error text and gives null; tests that go on to use the
  // controller rely on success.
  SceneController* Make(const json& level) {
    std::string error;
    SceneObject* root = InstantiateTemplate(level, nullptr, &error);
    EXPECT_NE(root, nullptr) << error;
    return root ? root->GetComponent<SceneController>() : nullptr;
  }
  // A controller over `rows` with a walker at `at`, started.
  SceneController* Start(const std::vector<std::string>& rows, Vector3 at, float speed = 4) {
    // The character, its position and onReady are all set before the first frame, because the
    // controller hooks up its character and calls onReady in that frame.
    SceneController* c = Make(Level(rows));
    MainCharacterAnimation* h = Hero(c->transform());
    h->SetPosition(at);
    c->mainCharacter = h;
    c->speed = speed;
    c->onReady = [this] { ++mReady; };
    Step(1);
    return c;
  }
  // A walker with a body but no sheet or shadow, as these tests follow its movement only. The
  // controller is left to set onFinish and onVerify itself.
  MainCharacterAnimation* Hero(Transform* parent) {
    SceneObject* go = SceneObject::Create("Hero", parent);
    go->AddComponent<SpriteRenderer>();
    auto* body = go->AddComponent<UISpriteRenderAnimation>();
    auto* h = go->AddComponent<MainCharacterAnimation>();
    h->anim = body;
    h->onStopStep = [this](int, Vector3 at, double) { mStops.push_back(at); };
    h->onUpdate = [this, h] { mWalked.push_back(h->Position()); };
    return h;
  }
  // Frames until the walker stops (at most `frames`).
  void Walk(int frames = 200) {
    // The first recorded stop ends the loop, so mStops has to be cleared before walking again;
    // otherwise no frame would run.
    for (int i = 0; i < frames && mStops.empty(); ++i) Step(1, 0.125f);
  }
  // Whether every walked position lies on the polyline `pts` and its turns
  // were reached in order.
  static bool OnPolyline(const Points& walked, const Points& pts) {
    // The segment index is kept from one position to the next and only grows, so a walker that
    // went back to an earlier segment would fail. An empty list of positions passes, which is why
    // callers check the stop as well.
    size_t seg = 0;
    for (const Vector3& p : walked) {
      while (seg + 1 < pts.size()) {
        const Vector3 a = pts[seg], b = pts[seg + 1];
        // The cross product is zero when p lies on the line through a and b. For a = (3, 5) and b
        // = (3, 8), the point (3, 6) gives 0 and (4, 6) gives -3. The range test then rules out
        // points on the line but beyond its ends.
        const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        const bool between = std::min(a.x, b.x) - 1e-4f <= p.x && p.x <= std::max(a.x, b.x) + 1e-4f &&
                             std::min(a.y, b.y) - 1e-4f <= p.y && p.y <= std::max(a.y, b.y) + 1e-4f;
        if (std::fabs(cross) < 1e-4f && between) break;
        ++seg;
      }
      // No remaining segment holds this position, so it is off the route or out of order.
      if (seg + 1 >= pts.size()) return false;
    }
    return true;
  }
  std::vector<Vector3> mStops;
  std::vector<Vector3> mWalked;
  int mReady = 0;
};

// The corridor of the examples: (3,5) up to (3,8), right to (6,8), and
// (3,5) right to (5,5).
const std::vector<std::string> kCorridor = {
    "##########",  // y 9
    "###....###",  // y 8: x 3..6
    "###.######",  // y 7
    "###.######",  // y 6
    "###...####",  // y 5: x 3..5
    "##########",  // y 4
    "##########", "##########", "##########", "##########",
};

TEST(SceneControllerRaster, CornerPointsKeepTheStartsRowAndColumnAndDropStraightRuns) {
  // The start lies inside cell (3, 5) but off its corner, so the fractions .4 and .7 show which
  // coordinates come from the start and which from a cell.
  const Vector3 from{3.4f, 5.7f, 0};
  struct Case {
    const char* what;
    std::vector<Position> cells;
    Vector3 start, end;
    Points want;
  };
  // The first point takes the start's x and the first cell's y. Cells in the start's column then
  // keep x = 3.4, and cells in its row keep y = 5.7. In the first case (3.4, 6) and (3.4, 7) lie
  // on a straight run and are dropped, leaving the turn at (3.4, 8). The end is appended only if
  // the last point isn't already there, so a start on the corner gives a single point. A start
  // that can't be turned into a cell gives no points.
  const Case cases[] = {
      {"up then right",
       Cells({{3, 5}, {3, 6}, {3, 7}, {3, 8}, {4, 8}, {5, 8}, {6, 8}}),
       from,
       {6, 8, 0},
       {{3.4f, 5, 0}, {3.4f, 8, 0}, {6, 8, 0}}},
      {"along the start's row, the end appended",
       Cells({{3, 5}, {4, 5}, {5, 5}}),
       from,
       {5, 5, 0},
       {{3.4f, 5, 0}, {4, 5.7f, 0}, {5, 5.7f, 0}, {5, 5, 0}}},
      {"own cell", Cells({{3, 5}}), from, {3, 5, 0}, {{3.4f, 5, 0}, {3, 5, 0}}},
      {"standing on the corner", Cells({{3, 5}}), {3, 5, 0}, {3, 5, 0}, {{3, 5, 0}}},
      {"no cells", {}, from, {3, 5, 0}, {}},
      {"a start that is no number", Cells({{3, 5}}), {kNaN, 5, 0}, {3, 5, 0}, {}},
      {"a start beyond 32 bits", Cells({{3, 5}}), {1e12f, 5, 0}, {3, 5, 0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SceneController::Raster(c.cells, c.start, c.end), c.want);
  }
}

TEST_F(SceneControllerTest, TheGridComesFromSizeAndTheBlockLayerWhichIsHidden) {
  SceneController* c = Make(Level({
      "#...",  // y 2
      "..#.",  // y 1
      "....",  // y 0
  }));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->grid().width(), 4);
  EXPECT_EQ(c->grid().height(), 3);
  EXPECT_TRUE(c->CheckBlock(2, 1));
  EXPECT_TRUE(c->CheckBlock(0, 2));
  EXPECT_FALSE(c->CheckBlock(1, 1));
  EXPECT_FALSE(c->block->gameObject()->activeSelf()) << "block tiles are never drawn";
  // One cell beyond each of the four edges; everything outside the grid counts as blocked.
  for (Position off : {Position{-1, 0}, Position{4, 0}, Position{0, 3}, Position{0, -1}}) {
    SCOPED_TRACE(std::to_string(off.X) + "," + std::to_string(off.Y));
    EXPECT_TRUE(c->CheckBlock(off.X, off.Y));
  }
  // Editing: a cost is not a block; UnblockCell keeps a block tile.
  c->SetCellCost(1, 1, 5);
  EXPECT_FALSE(c->CheckBlock(1, 1));
  EXPECT_EQ(c->grid().GetCellCost({1, 1}), 5);
  // Blocking replaces the cost of 5 set above, and unblocking gives the cell a cost of 1 rather
  // than bringing the 5 back. That is the 1 checked further down.
  c->BlockCell(1, 1);
  EXPECT_TRUE(c->CheckBlock(1, 1));
  c->UnblockCell(1, 1);
  EXPECT_FALSE(c->CheckBlock(1, 1));
  c->UnblockCell(2, 1);
  EXPECT_TRUE(c->CheckBlock(2, 1)) << "a block tile stays blocked";
  // This variant opens the cell even though the block layer has a tile there, and sets its cost to
  // 1.
  c->UnblockCell2(2, 1);
  EXPECT_FALSE(c->CheckBlock(2, 1));
  EXPECT_EQ(c->grid().GetCellCost({2, 1}), 1);
  // The costs of 0.5 and NaN are refused by an exception and not rounded or clamped, so a caller
  // has to be ready for it.
  EXPECT_THROW(c->SetCellCost(1, 1, 0.5f), std::invalid_argument);
  EXPECT_THROW(c->SetCellCost(1, 1, kNaN), std::invalid_argument);
  EXPECT_EQ(c->grid().GetCellCost({1, 1}), 1) << "a refused cost changes nothing";
  c->SetCellCost(40, 1, 2);  // outside: ignored
  EXPECT_TRUE(c->CheckBlock(40, 1));
}

TEST_F(SceneControllerTest, SizesThatAreNoGridGiveAnEmptyGridAndCheckBlockKeepsToTheGrid) {
  struct Case {
    const char* what;
    json size;
    int32_t w, h;
  };
  // The huge sides don't fit 32 bits. In the next case each side fits, but 100000 x 100000 makes
  // ten thousand million cells. Fractions are cut off, so 2.5 x 3.7 becomes 2 x 3.
  const Case cases[] = {
      {"negative", {-3, 3}, 0, 0},
      {"huge", {1e10, 1e10}, 0, 0},
      {"too many cells", {100000, 100000}, 0, 0},
      {"fractional", {2.5, 3.7}, 2, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SceneController* c = Make(Level({"....", "....", "...."}, k.size));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->grid().width(), k.w);
    EXPECT_EQ(c->grid().height(), k.h);
    // Inside `size` but outside the grid is out.
    EXPECT_TRUE(c->CheckBlock(k.w, 0));
    // With the fractional size, x = 2 is less than 2.5 but is no column of the two-wide grid. The
    // path search has to use the grid's bounds here as well.
    EXPECT_TRUE(c->FindPathOther({0, 0, 0}, {static_cast<float>(k.w), 0, 0}).empty());
    c->gameObject()->SetActive(false);
  }
  // Not finite (a script may write any number before the level is made).
  for (float bad : {kNaN, kInf, -kInf}) {
    SceneObject* go = SceneObject::Create("Scripted");
    // The object is inactive while the size is written, and OnCreate is then called by hand, so
    // the grid is made from the bad value.
    go->SetActive(false);
    auto* c = go->AddComponent<SceneController>();
    c->size = {bad, 4};
    c->OnCreate();
    EXPECT_EQ(c->grid().width(), 0);
    EXPECT_TRUE(c->CheckBlock(0, 0));
  }
  // `size` rewritten after the grid was made: the grid's bounds hold.
  SceneController* c = Make(Level({"....", "...."}));
  // The grid stays 4 x 2 whatever the field says now, so (3, 1) is its last cell and (4, 0) is
  // already outside.
  c->size = {100, 100};
  EXPECT_TRUE(c->CheckBlock(50, 1));
  EXPECT_TRUE(c->CheckBlock(4, 0));
  EXPECT_FALSE(c->CheckBlock(3, 1));
  EXPECT_TRUE(c->FindPathOther({0, 0, 0}, {50, 1, 0}).empty());
}

TEST_F(SceneControllerTest, FindPathOtherTruncatesAndRefusesPointsThatAreNoCells) {
  SceneController* c = Make(Level({"....", "....", "...."}));
  // Coordinates are cut to whole cells, 0.9 to 0 and 2.99 to 2. The result lists each cell on the
  // way, without leaving out straight runs as FindPath does.
  EXPECT_EQ(c->FindPathOther({0.9f, 0.5f, 0}, {2.99f, 0.2f, 0}), (Points{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}));
  // Each bad point is tried as the start and as the target. 5e9 and -3e9 are finite but beyond 32
  // bits, so they must be refused before the conversion to a cell.
  for (Vector3 bad :
       {Vector3{kNaN, 0, 0}, Vector3{0, kInf, 0}, Vector3{-1, 0, 0}, Vector3{5e9f, 0, 0}, Vector3{0, -3e9f, 0}}) {
    EXPECT_TRUE(c->FindPathOther(bad, {1, 1, 0}).empty());
    EXPECT_TRUE(c->FindPathOther({1, 1, 0}, bad).empty());
  }
}

TEST_F(SceneControllerTest, AFoundPathIsWalkedSegmentBySegmentAndStopped) {
  SceneController* c = Start(kCorridor, {3.4f, 5.7f, 0});
  EXPECT_EQ(mReady, 1);
  const Points up = c->FindPath(6, 8);
  ASSERT_EQ(up, (Points{{3.4f, 5, 0}, {3.4f, 8, 0}, {6, 8, 0}}));
  // The first point, (3.4, 5), lies below the walker at y = 5.7. MovePath passes over it when more
  // points follow, so the walker goes straight up; the polyline below starts at 5.7 and would
  // reject a step down.
  c->MovePath(up);
  Walk();
  ASSERT_EQ(mStops.size(), 1u);
  EXPECT_EQ(mStops[0], Vector3(6, 8, 0));
  EXPECT_TRUE(OnPolyline(mWalked, {{3.4f, 5.7f, 0}, {3.4f, 8, 0}, {6, 8, 0}}));
  // Exact equality is possible because a segment ends on its target itself and not on a rounded
  // sum of steps. It also shows that the corner wasn't cut.
  EXPECT_NE(std::find(mWalked.begin(), mWalked.end(), Vector3(3.4f, 8, 0)), mWalked.end());

  // Along the start's row: (4, 5.7), (5, 5.7), then down to (5, 5).
  c->mainCharacter->SetPosition({3.4f, 5.7f, 0});
  // Without this the earlier stop would end Walk at once, and the old positions would be checked
  // against the new route.
  mStops.clear();
  mWalked.clear();
  const Points right = c->FindPath(5, 5);
  // Here the points are not on one line: the route leaves (3.4, 5) for (4, 5.7), keeps to the
  // start's row up to x = 5, and ends with a step down to the target's corner.
  ASSERT_EQ(right, (Points{{3.4f, 5, 0}, {4, 5.7f, 0}, {5, 5.7f, 0}, {5, 5, 0}}));
  c->MovePath(right);
  Walk();
  ASSERT_EQ(mStops.size(), 1u);
  EXPECT_EQ(mStops[0], Vector3(5, 5, 0));
  EXPECT_TRUE(OnPolyline(mWalked, {{3.4f, 5.7f, 0}, {4, 5.7f, 0}, {5, 5.7f, 0}, {5, 5, 0}}));
  EXPECT_NE(std::find(mWalked.begin(), mWalked.end(), Vector3(5, 5.7f, 0)), mWalked.end());
}

TEST_F(SceneControllerTest, TargetsInTheOwnCellBlockedOrWalledOff) {
  SceneController* c = Start(kCorridor, {3.4f, 5.7f, 0});
  MainCharacterAnimation* h = c->mainCharacter.get();
  const Points own = c->FindPath(3, 5);
  ASSERT_EQ(own, (Points{{3.4f, 5, 0}, {3, 5, 0}}));
  // Only the target is left after the first point, so the walker goes diagonally from (3.4, 5.7)
  // to (3, 5).
  c->MovePath(own);
  Walk();
  ASSERT_EQ(mStops.size(), 1u);
  EXPECT_EQ(mStops[0], Vector3(3, 5, 0));
  EXPECT_TRUE(OnPolyline(mWalked, {{3.4f, 5.7f, 0}, {3, 5, 0}}));

  // Exactly on the corner: one point, arrived at once, one stop.
  mStops.clear();
  const Points here = c->FindPath(3, 5);
  ASSERT_EQ(here, (Points{{3, 5, 0}}));
  c->MovePath(here);
  // The stop has arrived before any frame ran, and the frames below show that no second one
  // follows.
  ASSERT_EQ(mStops.size(), 1u);
  EXPECT_EQ(mStops[0], Vector3(3, 5, 0));
  Step(3, 0.125f);
  EXPECT_EQ(mStops.size(), 1u);

  // Blocked, walled off (open but enclosed), outside the grid: nothing.
  mStops.clear();
  // Opens a single cell in the solid lower part of the map, so it is a valid target that no route
  // reaches.
  c->UnblockCell2(8, 2);
  for (Position target : {Position{0, 0}, Position{8, 2}, Position{-1, 5}, Position{10, 5}, Position{3, 12}}) {
    SCOPED_TRACE(std::to_string(target.X) + "," + std::to_string(target.Y));
    const Points none = c->FindPath(target.X, target.Y);
    EXPECT_TRUE(none.empty());
    // An empty path is ignored altogether: it neither moves the walker nor sends a stop.
    c->MovePath(none);
  }
  Step(3, 0.125f);
  EXPECT_TRUE(mStops.empty());
  EXPECT_FALSE(h->IsMoving());
  EXPECT_EQ(h->Position(), Vector3(3, 5, 0));
  // A walker standing off the grid or at no number gets no path.
  for (Vector3 at : {Vector3{-2, 5, 0}, Vector3{kNaN, 5, 0}, Vector3{3e9f, 5, 0}}) {
    h->SetPosition(at);
    EXPECT_TRUE(c->FindPath(3, 5).empty());
    EXPECT_TRUE(c->FindPathRaw(3, 5).empty());
  }
}

TEST_F(SceneControllerTest, PointsInPlaceLoopAndTheStepWithoutAPathStops) {
  SceneController* c = Start(kCorridor, {3, 5, 0});
  MainCharacterAnimation* h = c->mainCharacter.get();
  // Enough points in place to overflow the stack if each recursed.
  Points still(200000, Vector3{3, 5, 0});
  c->MovePath(still);
  // All points were used up inside MovePath, which sends one stop for the whole path, not one for
  // each point.
  ASSERT_EQ(mStops.size(), 1u);
  // Points in place among real ones: walked through, one stop at the end.
  mStops.clear();
  Points mixed(5000, Vector3{3, 5, 0});
  mixed.insert(mixed.end(), 5000, Vector3{3, 7, 0});
  mixed.insert(mixed.end(), 5000, Vector3{3, 8, 0});
  c->MovePath(mixed);
  // The first 5000 points are skipped at once, but the next target is two units away, so the walk
  // is still going on when MovePath returns.
  EXPECT_TRUE(mStops.empty());
  Walk();
  ASSERT_EQ(mStops.size(), 1u);
  EXPECT_EQ(mStops[0], Vector3(3, 8, 0));
  // MoveTo: no path, stopped on arrival.
  mStops.clear();
  c->MoveTo({3.5f, 8, 0});
  Walk();
  ASSERT_EQ(mStops.size(), 1u);
  EXPECT_EQ(h->Position(), Vector3(3.5f, 8, 0));
  // The next-segment step called without any path: a stop, nothing read.
  mStops.clear();
  // The controller has put its own next-segment step into onFinish. With no path left, each call
  // takes the arrival branch and sends a stop.
  h->onFinish();
  h->onFinish();
  EXPECT_EQ(mStops.size(), 2u);
  EXPECT_FALSE(h->IsMoving());
}

TEST_F(SceneControllerTest, DirectMovementIsCheckedAgainstTheGrid) {
  SceneController* c = Start(kCorridor, {3.1f, 6.5f, 0}, 2);
  MainCharacterAnimation* h = c->mainCharacter.get();
  EXPECT_TRUE(c->Verify({3.5f, 6.5f, 0}));
  // In turn: a wall cell, a point left of the grid, one below it, two that aren't finite and one
  // beyond 32 bits.
  for (Vector3 p : {Vector3{4.5f, 6.5f, 0}, Vector3{-0.5f, 6.5f, 0}, Vector3{3.5f, -0.2f, 0}, Vector3{kNaN, 6, 0},
                    Vector3{3.5f, kInf, 0}, Vector3{4e9f, 6, 0}})
    EXPECT_FALSE(c->Verify(p));
  // Up the column (3, 6..8): x + 0.8 stays in column 3, then row 9 is a wall.
  c->MoveDirect({0, 1, 0});
  Walk();
  ASSERT_EQ(mStops.size(), 1u);
  EXPECT_EQ(h->Position().x, 3.1f);
  EXPECT_LT(h->Position().y + 0.8f, 9.0f);
  EXPECT_GT(h->Position().y, 7.0f);
  mStops.clear();
  c->MoveDirect({0, -1, 0});
  Step(2, 0.125f);
  // Two frames are one to start and one to move, so the way down is still open and the single stop
  // comes from StopDirect, not from a refusal.
  c->StopDirect();
  EXPECT_EQ(mStops.size(), 1u);
}

TEST_F(SceneControllerTest, StartHooksTheCharacterAndPointsTheCameraAtItsBody) {
  SceneController* c = Start(kCorridor, {0, 0, 0});  // in the corner: the view must be kept in
  SceneObject* cam = SceneObject::FindWithTag("VirtualCamera");
  ASSERT_NE(cam, nullptr);
  auto* v = cam->GetComponent<VirtualCamera2D>();
  // The camera follows the body's transform, reached through the walker's anim.
  EXPECT_EQ(v->follow.get(), c->mainCharacter->anim->transform());
  const std::vector<Confiner2D*> confiners = cam->GetComponents<Confiner2D>();
  ASSERT_EQ(confiners.size(), 1u) << "the level's confiner gave way to a new one at once";
  EXPECT_EQ(confiners[0]->boundingShape2D.get(), c->GetComponent<Collider2D>());
  // The view stays in the level's bounds from the first frame on.
  const Camera* main = Camera::main();
  ASSERT_NE(main, nullptr);
  // The orthographic size is half the height of the view, and the aspect turns it into half the
  // width. These give the edges of the view around the camera.
  const float halfW = main->orthographicSize * main->aspect(), halfH = main->orthographicSize;
  const Vector3 at = main->transform()->position();
  const Rect b = c->GetComponent<Collider2D>()->bounds();
  // A view larger than the level couldn't keep inside all its edges, so the checks below mean
  // something only if it fits.
  ASSERT_LE(2 * halfW, b.width);
  ASSERT_LE(2 * halfH, b.height);
  EXPECT_GE(at.x - halfW, b.x - 1e-4f);
  EXPECT_GE(at.y - halfH, b.y - 1e-4f);
  Step(1);
  c->SetCameraSize(3);
  EXPECT_EQ(v->orthographicSize, 3);
  Transform* other = SceneObject::Create("Other")->transform();
  c->SetCameraFollow(other);
  EXPECT_EQ(v->follow.get(), other);
  EXPECT_EQ(mReady, 1);
  // Further frames, and the camera calls above, must not bring a second onReady.
  Step(3);
  EXPECT_EQ(mReady, 1);
}

TEST_F(SceneControllerTest, MissingPartsAreSkippedWithOneWarningEach) {
  json level = Level({"...", "..."});
  // The entries are removed by position: the reference inside the controller, then the collider,
  // then the camera child. The block child itself stays, but nothing refers to it.
  level["components"][0].erase("block");
  level["components"].erase(1);  // no bounding collider
  level["children"].erase(1);    // no camera
  SceneController* c = Make(level);
  c->onReady = [this] { ++mReady; };
  Step(2);
  EXPECT_EQ(mReady, 1);
  EXPECT_TRUE(c->FindPath(1, 1).empty());
  // Each of these calls needs a part that is missing. They must return quietly, and the count
  // below shows that repeated use of a missing part adds no further warning.
  c->MovePath({{1, 1, 0}, {2, 1, 0}});
  c->MoveTo({1, 1, 0});
  c->MoveDirect({1, 0, 0});
  c->StopDirect();
  c->SetCameraSize(2);
  c->SetCameraFollow(nullptr);
  c->UnblockCell(0, 0);
  // The grid still comes from `size` when there is no block layer, so a cell inside it is open.
  EXPECT_FALSE(c->CheckBlock(0, 0));
  for (const char* part : {"block", "mainCharacter", "\"VirtualCamera\""})
    EXPECT_EQ(mConsole->Count(std::string("SceneController on Level: no ") + part), 1) << mConsole->Dump();
  // A camera but no bounds: it follows, unconfined.
  c->gameObject()->SetActive(false);
  json unbounded = Level({"...", "..."});
  unbounded["components"].erase(1);
  unbounded["name"] = "Open";
  SceneController* d = Make(unbounded);
  Step(2);
  EXPECT_EQ(mConsole->Count("SceneController on Open: no bounding collider"), 1) << mConsole->Dump();
  ASSERT_NE(d, nullptr);
  SceneObject* cam = SceneObject::FindWithTag("VirtualCamera");
  ASSERT_NE(cam, nullptr);
  // The level brought its own confiner, and that one is removed even though no new one takes its
  // place.
  EXPECT_TRUE(cam->GetComponents<Confiner2D>().empty()) << "nothing to confine to";
}

TEST_F(SceneControllerTest, SortingPutsLowerCharactersNearerAndForgetsDestroyedOnes) {
  SceneController* c = Make(Level({"...", "..."}));
  Transform* a = SceneObject::Create("A")->transform();
  Transform* b = SceneObject::Create("B")->transform();
  a->setLocalPosition({1, 12.5f, 4});
  b->setLocalPosition({2, -3, 0});
  c->AddChr(a);
  // Adding the same transform twice or adding null changes nothing, so the count is two after four
  // calls.
  c->AddChr(a);
  c->AddChr(b);
  c->AddChr(nullptr);
  EXPECT_EQ(c->characterCount(), 2u);
  // Depth is y times 0.001 and replaces the old z: y = 12.5 gives 0.0125 in place of 4, and y = -3
  // gives -0.003. The lower character gets the smaller z.
  c->SortingChr();
  EXPECT_EQ(a->localPosition(), Vector3(1, 12.5f, 12.5f * 0.001f));
  EXPECT_FLOAT_EQ(a->localPosition().z, 0.0125f);
  EXPECT_FLOAT_EQ(b->localPosition().z, -0.003f);
  c->RemoveChr(b);
  EXPECT_EQ(c->characterCount(), 1u);
  // Removing a transform that is no longer listed has no effect.
  c->RemoveChr(b);
  // The timer runs on unscaled time: sorted even while the game is paused.
  Time::setTimeScale(0);
  c->AddChr(b);
  b->setLocalPosition({2, 7, 0});
  // After 0.375 s the depth is still untouched, and two more frames, 0.625 s in all, bring the
  // sort. The timer's period lies between the two.
  Step(3, 0.125f);
  EXPECT_EQ(b->localPosition().z, 0);
  Step(2, 0.125f);
  EXPECT_FLOAT_EQ(b->localPosition().z, 0.007f);
  DestroyImmediate(a->gameObject());
  // The destroyed character is dropped during the sort, so the count falls from two to one without
  // a call to RemoveChr.
  c->SortingChr();
  EXPECT_EQ(c->characterCount(), 1u);
}

// Adds taps on the screen to the fixture, with the start-up views out of the way.
class SceneControllerPressTest : public SceneControllerTest {
 protected:
  void SetUp() override {
    SceneControllerTest::SetUp();
    // The shell's start-up views would take the presses.
    AppConst::IsShowSplash = false;
    // One frame runs before the lookup, so that a view created during start-up can be found; the
    // test also works if there is none.
    Step(1);
    if (SceneObject* preload = SceneObject::Find("PreloadView")) DestroyImmediate(preload);
  }
  // Where the main camera (which the level's follow camera drives) shows it.
  static Vector2 ScreenOf(Vector3 world) {
    // The result holds for the camera's position at this moment, so a test has to let the follow
    // camera settle before asking.
    const Vector3 s = Camera::main()->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  InputSystem& In() { return Engine::Instance()->System<InputSystem>(); }
};

TEST_F(SceneControllerPressTest, APressBecomesTheCellInTheControllersSpaceUnlessTheUiTakesIt) {
  SceneController* c = Make(Level({"....", "....", "....", "...."}));
  // The controller is moved off the origin so that world and local coordinates differ. World (4.5,
  // 8.2) becomes local (3.5, 6.2) and cell (3, 6).
  c->transform()->setLocalPosition({1, 2, 0});
  std::vector<Position> clicks;
  c->onClickScene = [&clicks](int32_t x, int32_t y) { clicks.push_back({x, y}); };
  Step(3);                              // the follow camera settles
  In().Tap(ScreenOf({4.5f, 8.2f, 0}));  // local (3.5, 6.2): off the grid, still reported
  Step(3);
  // Cells are found by rounding down, not towards zero: local x = -0.5 is cell -1. Cutting it off
  // would report 0, a cell inside the level.
  In().Tap(ScreenOf({0.5f, 2.5f, 0}));  // local (-0.5, 0.5)
  Step(3);
  ASSERT_EQ(clicks, (std::vector<Position>{{3, 6}, {-1, 0}}));

  // A panel over that point takes the press.
  SceneObject* canvas = SceneObject::Create("Canvas", nullptr, true);
  canvas->AddComponent<Canvas>();
  canvas->AddComponent<GraphicRaycaster>();
  SceneObject* panel = SceneObject::Create("Panel", canvas->transform(), true);
  RectTransform* rt = panel->rectTransform();
  rt->setAnchorMin({0, 0});
  rt->setAnchorMax({0, 0});
  rt->setSizeDelta({40, 40});
  // Local (1.5, 1.5) is inside the grid, so only the panel centred on this point can keep the
  // press away from cell (1, 1).
  const Vector2 at = ScreenOf({2.5f, 3.5f, 0});
  rt->setPosition({at.x, at.y, 0});
  panel->AddComponent<Image>();
  clicks.clear();
  In().Tap(at);
  Step(3);
  EXPECT_TRUE(clicks.empty());
  // The same tap at the same place now gets through, which shows that the panel had stopped it and
  // not a wrong position.
  panel->SetActive(false);
  In().Tap(at);
  Step(3);
  EXPECT_EQ(clicks, (std::vector<Position>{{1, 1}}));
}

TEST_F(SceneControllerPressTest, CallbacksMayDestroyTheController) {
  SceneController* c = Make(Level({"....", "...."}));
  SceneObject* root = c->gameObject();
  // The callback captures the object, not the controller, and destroys it while the controller is
  // still inside its press handling.
  c->onClickScene = [root](int32_t, int32_t) { DestroyImmediate(root); };
  Step(1);
  // The reference lets the test ask whether the controller is gone without touching a pointer that
  // may no longer be valid.
  const ObjectRef<SceneController> ref(c);
  In().Tap(ScreenOf({1.5f, 1.5f, 0}));
  Step(3);
  EXPECT_EQ(ref.get(), nullptr);
  // onReady destroying it before its first frame is over.
  SceneController* d = Make(Level({"....", "...."}));
  SceneObject* other = d->gameObject();
  // This destroys the controller in the middle of its own start, so nothing after the callback may
  // count on its still being active.
  d->onReady = [other] { DestroyImmediate(other); };
  const ObjectRef<SceneController> ref2(d);
  Step(2);
  EXPECT_EQ(ref2.get(), nullptr);
}

// Adds a Lua state bound to an object in the scene, so the controller can be driven by a script.
class SceneControllerScriptTest : public SceneControllerTest {
 protected:
  void SetUp() override {
    SceneControllerTest::SetUp();
    mLua = std::make_unique<LuaState>();
    mLua->Bind(SceneObject::Create("LuaOwner"));
  }
  void TearDown() override {
    // The state is bound to a scene object, so it goes first, while the scene still exists; the
    // base class then takes the scene down.
    mLua.reset();
    SceneControllerTest::TearDown();
  }
  std::unique_ptr<LuaState> mLua;
};

TEST_F(SceneControllerScriptTest, ScriptsFindAndWalkPathsAndARefusedCostIsAnError) {
  SceneController* c = Make(Level(kCorridor));
  MainCharacterAnimation* h = Hero(c->transform());
  h->SetPosition({3.4f, 5.7f, 0});
  // The script sets the character, the speed and the callbacks before the first frame, in which
  // the controller starts. The walker's own recorders were set in C++ and keep filling mStops.
  ASSERT_TRUE(mLua->DoString(R"(
    scene = SceneObject.Find("Level"):GetComponent(SceneController)
    scene.mainCharacter = SceneObject.Find("Hero"):GetComponent(MainCharacterAnimation)
    scene.speed = 4
    scene.onReady = function() print("ready") end
    scene.onClickScene = function(x, y) print("click " .. x .. " " .. y) end
  )")) << mConsole->Dump();
  Step(1);
  // Lua counts from 1, so pts[2] is the turn at (3.4, 8) and raw[7] the last of the seven cells
  // from (3, 5) to (6, 8). pcall turns the refused cost into a value to print, so the script goes
  // on to MovePath.
  ASSERT_TRUE(mLua->DoString(R"(
    local pts = scene:FindPath(6, 8)
    print("points " .. #pts .. " " .. pts[2].x .. " " .. pts[2].y .. " " .. pts[3].x)
    local raw = scene:FindPathRaw(6, 8)
    print("cells " .. #raw .. " " .. tostring(raw[7]))
    local corners = scene:Raster({Position(3, 5), Position(4, 5), Position(5, 5)}, Vector3(3.4, 5.7, 0), Vector3(5, 5, 0))
    print("corners " .. #corners .. " " .. corners[2].x .. " " .. corners[4].y)
    print("block " .. tostring(scene:CheckBlock(-1, 0)) .. " " .. tostring(scene:CheckBlock(3, 5)))
    local ok, err = pcall(function() scene:SetCellCost(3, 6, 0.5) end)
    print("cost " .. tostring(ok) .. " " .. tostring(string.find(err, "refused", 1, true) ~= nil))
    scene:MovePath(pts)
  )")) << mConsole->Dump();
  Walk();
  EXPECT_TRUE(mConsole->Contains("ready")) << mConsole->Dump();
  // 3.4 held as a float and widened to a double reads 3.4000000953674; the second spelling allows
  // for a shorter way of printing it.
  EXPECT_TRUE(mConsole->Contains("points 3 3.4000000953674 8 6") || mConsole->Contains("points 3 3.4 8 6"))
      << mConsole->Dump();
  EXPECT_TRUE(mConsole->Contains("cells 7 (6, 8)")) << mConsole->Dump();
  EXPECT_TRUE(mConsole->Contains("corners 4 4 5")) << mConsole->Dump();
  EXPECT_TRUE(mConsole->Contains("block true false")) << mConsole->Dump();
  // "false" says that the call raised an error, "true" that its text contains the word "refused".
  EXPECT_TRUE(mConsole->Contains("cost false true")) << mConsole->Dump();
  ASSERT_EQ(mStops.size(), 1u);
  EXPECT_EQ(mStops[0], Vector3(6, 8, 0));
}

TEST_F(SceneControllerTest, DebugLinesListTheCellsAndPoints) {
  // Both log calls are static and need no controller. Each entry ends with its separator, the last
  // one included, and the expected texts contain it.
  SceneController::LogPath({{3, 5}, {3, 6}});
  SceneController::LogPath2({{3.4f, 5, 0}, {6, 8, 0}});
  EXPECT_TRUE(mConsole->Contains("PATH:Position: (3, 5),Position: (3, 6),")) << mConsole->Dump();
  EXPECT_TRUE(mConsole->Contains("PATH2:(3.4, 5), (6, 8), ")) << mConsole->Dump();
}

}  // namespace
}  // namespace skiff::shell
