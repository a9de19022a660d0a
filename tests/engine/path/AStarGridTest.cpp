#include "engine/path/AStarGrid.h"

#include <cmath>
#include <limits>
#include <queue>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

constexpr float INF = std::numeric_limits<float>::infinity();

// Eight neighbours, diagonals dearer: a pattern whose moves are not all unit
// steps of factor 1, so the finder's estimate has to be scaled down.
constexpr PathMove EIGHT[] = {{-1, 0, 1.0f}, {0, -1, 1.0f}, {1, 0, 1.0f},  {0, 1, 1.0f},
                              {1, 1, 1.5f},  {-1, 1, 1.5f}, {1, -1, 1.5f}, {-1, -1, 1.5f}};
// Moves that jump: knight-like and long.
constexpr PathMove JUMPS[] = {{2, 1, 1.0f}, {-1, 2, 2.0f}, {-2, -1, 1.0f}, {1, -2, 1.0f}, {3, 0, 1.0f}, {0, -1, 1.0f}};

// Least cost from start to end by Dijkstra, with the finder's cost model.
double Cheapest(const AStarGrid& grid, Position start, Position end, std::span<const PathMove> pattern) {
  const int w = grid.width(), h = grid.height();
  if (!grid.Contains(start) || !grid.Contains(end) || grid.IsBlocked(end)) return INFINITY;
  std::vector<double> dist(size_t(w) * size_t(h), INFINITY);
  using Item = std::pair<double, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
  dist[size_t(start.Y * w + start.X)] = 0;
  queue.push({0, start.Y * w + start.X});
  while (!queue.empty()) {
    auto [d, c] = queue.top();
    queue.pop();
    if (d > dist[size_t(c)]) continue;
    for (const PathMove& m : pattern) {
      const Position n{c % w + m.X, c / w + m.Y};
      if (!grid.Contains(n)) continue;
      const double nd = d + double(m.factor) * double(grid.GetCellCost(n));
      if (std::isinf(nd) || nd >= dist[size_t(n.Y * w + n.X)]) continue;
      dist[size_t(n.Y * w + n.X)] = nd;
      queue.push({nd, n.Y * w + n.X});
    }
  }
  return dist[size_t(end.Y * w + end.X)];
}

const PathMove* MoveBetween(Position a, Position b, std::span<const PathMove> pattern) {
  for (const PathMove& m : pattern)
    if (a.X + m.X == b.X && a.Y + m.Y == b.Y) return &m;
  return nullptr;
}

TEST(AStarGridTest, PathsMatchDijkstraOnRandomGrids) {
  struct Pattern {
    const char* name;
    std::span<const PathMove> moves;
  } patterns[] = {{"edges", AStarGrid::EdgePattern()}, {"eight", EIGHT}, {"jumps", JUMPS}};
  std::mt19937 rng(1616);
  const float costs[] = {1, 1, 1, 2, 5, INF, INF};
  int found = 0, none = 0;
  for (const Pattern& p : patterns) {
    for (int grid = 0; grid < 150; ++grid) {
      const int w = 1 + int(rng() % 14), h = 1 + int(rng() % 14);
      AStarGrid g(w, h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) g.SetCellCost({x, y}, costs[rng() % std::size(costs)]);
      // Several queries on one grid, with an edit between: stale state of
      // an earlier search must not leak into a later one.
      for (int q = 0; q < 6; ++q) {
        if (q == 3) g.SetCellCost({int(rng() % w), int(rng() % h)}, costs[rng() % std::size(costs)]);
        const Position s{int(rng() % (w + 2)) - 1, int(rng() % (h + 2)) - 1};
        const Position e{int(rng() % (w + 2)) - 1, int(rng() % (h + 2)) - 1};
        SCOPED_TRACE(::testing::Message() << p.name << " grid " << grid << " " << w << "x" << h << " (" << s.X << ","
                                          << s.Y << ")->(" << e.X << "," << e.Y << ")");
        const double best = Cheapest(g, s, e, p.moves);
        const std::vector<Position> path = g.FindPath(s, e, p.moves);
        if (std::isinf(best)) {
          EXPECT_TRUE(path.empty());
          ++none;
          continue;
        }
        ++found;
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(path.front(), s);
        EXPECT_EQ(path.back(), e);
        double cost = 0;
        for (size_t i = 1; i < path.size(); ++i) {
          const PathMove* m = MoveBetween(path[i - 1], path[i], p.moves);
          ASSERT_NE(m, nullptr) << "step " << i << " is no pattern move";
          EXPECT_FALSE(g.IsBlocked(path[i])) << "step " << i << " enters a blocked cell";
          cost += double(m->factor) * double(g.GetCellCost(path[i]));
        }
        EXPECT_DOUBLE_EQ(cost, best);
      }
    }
  }
  // The seed gives both outcomes plenty of times.
  EXPECT_GT(found, 500);
  EXPECT_GT(none, 200);
}

TEST(AStarGridTest, EqualPathsFollowTheQueueAndPatternOrder) {
  // Ties: the cell queued first expands first, neighbours in the pattern's
  // order (left, down, right, up), and an equal way never replaces one.
  struct Case {
    Position start, end;
    std::vector<Position> path;
  } cases[] = {
      {{0, 0}, {2, 2}, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}},
      {{2, 2}, {0, 0}, {{2, 2}, {1, 2}, {0, 2}, {0, 1}, {0, 0}}},
      {{0, 2}, {2, 0}, {{0, 2}, {0, 1}, {0, 0}, {1, 0}, {2, 0}}},
  };
  AStarGrid g(3, 3);
  for (const Case& c : cases) EXPECT_EQ(g.FindPath(c.start, c.end, AStarGrid::EdgePattern()), c.path);
}

TEST(AStarGridTest, EndsAndBlocks) {
  // 5 x 3 with a wall at x = 2 but for (2, 0); (4, 2) walled in.
  AStarGrid g(5, 3);
  g.SetCellCost({2, 1}, INF);
  g.SetCellCost({2, 2}, INF);
  g.SetCellCost({3, 2}, INF);
  g.SetCellCost({4, 1}, INF);
  const auto edges = AStarGrid::EdgePattern();
  EXPECT_EQ(g.FindPath({1, 1}, {1, 1}, edges), (std::vector<Position>{{1, 1}}));
  EXPECT_TRUE(g.FindPath({0, 0}, {4, 2}, edges).empty());  // walled off
  EXPECT_TRUE(g.FindPath({0, 0}, {2, 2}, edges).empty());  // blocked end
  // A start on a blocked cell still gets out.
  EXPECT_EQ(g.FindPath({2, 2}, {3, 1}, edges),
            (std::vector<Position>{{2, 2}, {1, 2}, {1, 1}, {1, 0}, {2, 0}, {3, 0}, {3, 1}}));
  // Outside the grid at either end: nothing, and no read out of range.
  for (Position outside : {Position{-1, 0}, Position{5, 0}, Position{0, 3}, Position{0, -1},
                           Position{std::numeric_limits<int32_t>::min(), 0}})
    EXPECT_TRUE(g.FindPath(outside, {0, 0}, edges).empty() && g.FindPath({0, 0}, outside, edges).empty());
  EXPECT_TRUE(g.FindPath({0, 0}, {1, 0}, {}).empty());  // no moves at all
}

TEST(AStarGridTest, CostsAndFactorsBelowOneOrNaNAreRefused) {
  test::ConsoleCapture console;
  AStarGrid g(4, 1);
  for (float bad : {0.999f, 0.0f, -1.0f, -INF, std::numeric_limits<float>::quiet_NaN()}) {
    EXPECT_EQ(g.SetCellCost({1, 0}, bad), AStarGrid::Edit::Refused) << bad;
    EXPECT_EQ(g.GetCellCost({1, 0}), 1.0f);
  }
  EXPECT_EQ(g.SetCellCost({1, 0}, 5), AStarGrid::Edit::Done);
  EXPECT_EQ(g.GetCellCost({1, 0}), 5.0f);
  EXPECT_FALSE(g.IsBlocked({1, 0}));
  EXPECT_EQ(g.SetCellCost({4, 0}, 2), AStarGrid::Edit::Outside);
  EXPECT_TRUE(console.Contains("AStarGrid: cell (4, 0) is outside the grid"));
  EXPECT_EQ(g.GetCellCost({4, 0}), INF);

  for (float bad : {0.5f, std::numeric_limits<float>::quiet_NaN()}) {
    const PathMove pattern[] = {{1, 0, 1.0f}, {-1, 0, bad}};
    EXPECT_TRUE(g.FindPath({0, 0}, {3, 0}, pattern).empty()) << bad;
  }
  const PathMove still[] = {{1, 0, 1.0f}, {0, 0, 1.0f}};
  EXPECT_TRUE(g.FindPath({0, 0}, {3, 0}, still).empty());
  EXPECT_EQ(g.FindPath({0, 0}, {3, 0}, AStarGrid::EdgePattern()).size(), 4u);

  AStarGrid cheap(2, 2, 0.25f);
  EXPECT_EQ(cheap.defaultCost(), 1.0f);
  EXPECT_EQ(cheap.GetCellCost({1, 1}), 1.0f);
}

TEST(AStarGridTest, NegativeOrHugeSizesGiveAnEmptyGrid) {
  test::ConsoleCapture console;
  for (auto [w, h] : {std::pair{-3, 4}, std::pair{4, -1}, std::pair{1 << 16, 1 << 16}, std::pair{0, 7}}) {
    AStarGrid g(w, h);
    EXPECT_EQ(int64_t(g.width()) * g.height(), 0) << w << " x " << h;
    EXPECT_TRUE(g.FindPath({0, 0}, {0, 0}, AStarGrid::EdgePattern()).empty());
  }
  EXPECT_TRUE(console.Contains("AStarGrid: size 65536 x 65536 refused; the grid is empty"));
}

TEST(AStarGridTest, SearchesGuidedByTheEstimateExpandFewCells) {
  // A straight run on an open 200 x 200 grid expands about the run, not the
  // grid: the estimate guides the search.
  AStarGrid g(200, 200);
  const auto path = g.FindPath({0, 100}, {199, 100}, AStarGrid::EdgePattern());
  EXPECT_EQ(path.size(), 200u);
  EXPECT_LT(g.lastExpanded(), 1000);
}

}  // namespace
}  // namespace skiff
