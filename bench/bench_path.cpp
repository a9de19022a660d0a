// bench_path: path finding on a 1024 x 1024 grid with 30 % of its cells
// blocked (seeded), over the same 1,000 pairs of cells that reach each
// other. "AStar" runs the engine's finder with the four edge moves; "BFS" a
// plain breadth-first search on the same grid and pairs (four neighbours,
// flat arrays, the same generation stamp to reset its state). Both return
// the path. bench/run.sh k reports A* / BFS time (goal <= 1.0).
#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/path/AStarGrid.h"

namespace {
using namespace skiff;

constexpr int SIZE = 1024;
constexpr int PAIRS = 1000;
constexpr double BLOCKED = 0.30;

struct World {
  std::vector<uint8_t> open;  // 1: open
  std::vector<std::pair<Position, Position>> pairs;
};

const World& TheWorld() {
  static const World w = [] {
    World out;
    std::mt19937 rng(20261225);
    std::bernoulli_distribution blocked(BLOCKED);
    out.open.resize(size_t(SIZE) * SIZE);
    for (auto& c : out.open) c = blocked(rng) ? 0 : 1;
    // Label the open regions, so that every pair reaches.
    std::vector<int32_t> label(out.open.size(), -1);
    std::vector<int32_t> queue;
    int next = 0;
    for (int32_t s = 0; s < SIZE * SIZE; ++s) {
      if (!out.open[size_t(s)] || label[size_t(s)] >= 0) continue;
      label[size_t(s)] = next;
      queue.assign(1, s);
      for (size_t i = 0; i < queue.size(); ++i) {
        const int32_t c = queue[i], x = c % SIZE, y = c / SIZE;
        const int32_t n[4] = {x > 0 ? c - 1 : -1, y > 0 ? c - SIZE : -1, x + 1 < SIZE ? c + 1 : -1,
                              y + 1 < SIZE ? c + SIZE : -1};
        for (int32_t k : n)
          if (k >= 0 && out.open[size_t(k)] && label[size_t(k)] < 0) {
            label[size_t(k)] = next;
            queue.push_back(k);
          }
      }
      ++next;
    }
    std::uniform_int_distribution<int32_t> cell(0, SIZE * SIZE - 1);
    while (out.pairs.size() < PAIRS) {
      const int32_t a = cell(rng), b = cell(rng);
      if (a == b || !out.open[size_t(a)] || !out.open[size_t(b)] || label[size_t(a)] != label[size_t(b)]) continue;
      out.pairs.push_back({{a % SIZE, a / SIZE}, {b % SIZE, b / SIZE}});
    }
    return out;
  }();
  return w;
}

void AStar(benchmark::State& state) {
  const World& w = TheWorld();
  AStarGrid grid(SIZE, SIZE);
  for (int32_t c = 0; c < SIZE * SIZE; ++c)
    if (!w.open[size_t(c)]) grid.SetCellCost({c % SIZE, c / SIZE}, AStarGrid::kBlocked);
  int64_t expanded = 0;
  for (auto _ : state) {
    size_t cells = 0;
    for (const auto& [a, b] : w.pairs) {
      auto path = grid.FindPath(a, b, AStarGrid::EdgePattern());
      cells += path.size();
      expanded += grid.lastExpanded();
      benchmark::DoNotOptimize(path.data());
    }
    if (cells == 0) state.SkipWithError("no path found");
  }
  state.counters["expanded"] = double(expanded) / double(state.iterations()) / PAIRS;
}

// Breadth first, as plain as it goes with the same flat state.
class Bfs {
 public:
  explicit Bfs(const std::vector<uint8_t>& open) : mOpen(open), mParent(open.size()), mStamp(open.size(), 0) {
    mQueue.reserve(open.size());
  }
  std::vector<Position> Find(Position s, Position e, int64_t& expanded) {
    ++mGen;
    const int32_t start = s.Y * SIZE + s.X, end = e.Y * SIZE + e.X;
    mQueue.clear();
    mQueue.push_back(start);
    mStamp[size_t(start)] = mGen;
    mParent[size_t(start)] = -1;
    std::vector<Position> path;
    for (size_t i = 0; i < mQueue.size(); ++i) {
      const int32_t c = mQueue[i];
      ++expanded;
      if (c == end) {
        for (int32_t k = end; k >= 0; k = mParent[size_t(k)]) path.push_back({k % SIZE, k / SIZE});
        return path;
      }
      const int32_t x = c % SIZE, y = c / SIZE;
      const int32_t n[4] = {x > 0 ? c - 1 : -1, y > 0 ? c - SIZE : -1, x + 1 < SIZE ? c + 1 : -1,
                            y + 1 < SIZE ? c + SIZE : -1};
      for (int32_t k : n)
        if (k >= 0 && mOpen[size_t(k)] && mStamp[size_t(k)] != mGen) {
          mStamp[size_t(k)] = mGen;
          mParent[size_t(k)] = c;
          mQueue.push_back(k);
        }
    }
    return path;
  }

 private:
  const std::vector<uint8_t>& mOpen;
  std::vector<int32_t> mParent;
  std::vector<uint32_t> mStamp;
  std::vector<int32_t> mQueue;
  uint32_t mGen = 0;
};

void BFS(benchmark::State& state) {
  const World& w = TheWorld();
  Bfs bfs(w.open);
  int64_t expanded = 0;
  for (auto _ : state) {
    size_t cells = 0;
    for (const auto& [a, b] : w.pairs) {
      auto path = bfs.Find(a, b, expanded);
      cells += path.size();
      benchmark::DoNotOptimize(path.data());
    }
    if (cells == 0) state.SkipWithError("no path found");
  }
  state.counters["expanded"] = double(expanded) / double(state.iterations()) / PAIRS;
}

BENCHMARK(AStar)->Unit(benchmark::kMillisecond);
BENCHMARK(BFS)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
