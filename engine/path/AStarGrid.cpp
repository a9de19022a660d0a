/*
 * Finds cheapest paths with A* over a row-major array of cell costs. FindPath checks the pattern
 * and both ends, starts a new query stamp, then takes cells from a binary heap ordered by cost so
 * far plus estimate, and follows parent links back from the end. The node records and the heap are
 * members reused by the next search, so two searches on one grid must not overlap.
 */
#include "engine/path/AStarGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/core/Console.h"

namespace skiff {

namespace {
constexpr PathMove EDGE_MOVES[] = {{-1, 0, 1.0f}, {0, -1, 1.0f}, {1, 0, 1.0f}, {0, 1, 1.0f}};

// Infinity passes because it marks a blocked cell; the constructor rules it out separately for the
// default cost.
bool CostAccepted(float cost) { return !std::isnan(cost) && cost >= 1.0f; }
}  // namespace

std::span<const PathMove> AStarGrid::EdgePattern() { return EDGE_MOVES; }

AStarGrid::AStarGrid(int32_t width, int32_t height, float defaultCost) {
  if (!CostAccepted(defaultCost) || std::isinf(defaultCost)) {
    Console::Error("AStarGrid: default cost " + std::to_string(defaultCost) + " refused; using 1");
    defaultCost = 1.0f;
  }
  mDefaultCost = defaultCost;
  // The product is taken in 64 bits so large sides cannot wrap: 5000 x 5000 gives 25000000, above
  // the 16777216 limit, and is refused. The limit also keeps every cell index within int32_t.
  if (width < 0 || height < 0 || int64_t(width) * int64_t(height) > MAX_CELLS) {
    Console::Warning("AStarGrid: size " + std::to_string(width) + " x " + std::to_string(height) +
                     " refused; the grid is empty");
    width = height = 0;
  }
  mWidth = width;
  mHeight = height;
  mCost.assign(size_t(width) * size_t(height), defaultCost);
}

AStarGrid::Edit AStarGrid::SetCellCost(Position cell, float cost) {
  if (!CostAccepted(cost)) return Edit::Refused;
  if (!Contains(cell)) {
    Console::Warning("AStarGrid: cell (" + std::to_string(cell.X) + ", " + std::to_string(cell.Y) +
                     ") is outside the grid");
    return Edit::Outside;
  }
  // Rows are stored one after another: in a grid 10 wide, cell (3, 2) is at 2 * 10 + 3 = 23.
  mCost[size_t(cell.Y) * size_t(mWidth) + size_t(cell.X)] = cost;
  return Edit::Done;
}

float AStarGrid::GetCellCost(Position cell) const {
  if (!Contains(cell)) return kBlocked;
  return mCost[size_t(cell.Y) * size_t(mWidth) + size_t(cell.X)];
}

// Raising the stamp makes all older node records stale at once, so a search need not clear them.
// Stamp 0 is reserved for nodes no search has touched.
void AStarGrid::NextStamp() {
  if (mNodes.size() != mCost.size()) {
    mNodes.assign(mCost.size(), Node{0, -1, -1, 0});
    mStamp = 0;
  }
  if (++mStamp == 0) {
    // Wrapped: old stamps could read as current.
    for (Node& n : mNodes) n.stamp = 0;
    mStamp = 1;
  }
}

void AStarGrid::Place(size_t i, const HeapEntry& e) {
  mHeap[i] = e;
  // Every move inside the heap must go through here, or a later cost improvement would change the
  // wrong entry.
  mNodes[size_t(e.cell)].heapPos = static_cast<int32_t>(i);
}

void AStarGrid::SiftUp(size_t i) {
  const HeapEntry e = mHeap[i];
  while (i > 0) {
    const size_t up = (i - 1) / 2;
    if (!Before(e, mHeap[up])) break;
    Place(i, mHeap[up]);
    i = up;
  }
  // Needed even when nothing moved: it gives a newly pushed cell its real heap position.
  Place(i, e);
}

void AStarGrid::SiftDown(size_t i) {
  const HeapEntry e = mHeap[i];
  const size_t n = mHeap.size();
  for (;;) {
    size_t child = 2 * i + 1;
    if (child >= n) break;
    if (child + 1 < n && Before(mHeap[child + 1], mHeap[child])) ++child;
    if (!Before(mHeap[child], e)) break;
    Place(i, mHeap[child]);
    i = child;
  }
  Place(i, e);
}

std::vector<Position> AStarGrid::FindPath(Position start, Position end, std::span<const PathMove> pattern) {
  mExpanded = 0;
  std::vector<Position> path;
  // The heuristic, Manhattan distance times the cheapest cost a move can
  // have per unit of it, never overestimates, so the path found is a
  // cheapest one; for unit moves of factor 1 or more the scale is 1.
  double scale = 1;
  for (const PathMove& m : pattern) {
    const int64_t span = std::llabs(int64_t(m.X)) + std::llabs(int64_t(m.Y));
    if (!CostAccepted(m.factor) || span == 0) {
      Console::Error("AStarGrid: move (" + std::to_string(m.X) + ", " + std::to_string(m.Y) + ", " +
                     std::to_string(m.factor) + ") refused: a factor below 1 or NaN, or no move");
      return path;
    }
    // A diagonal move of factor 1.4 spans 2, so the scale drops to 0.7; a target 3 across and 3 up
    // is then estimated at 4.2, exactly three diagonals.
    scale = std::min(scale, double(m.factor) / double(span));
  }
  // Only the end is tested for being blocked; a path may leave a blocked start.
  if (!Contains(start) || !Contains(end) || IsBlocked(end)) return path;
  if (start == end) {
    path.push_back(start);
    return path;
  }
  NextStamp();
  mHeap.clear();
  const size_t w = size_t(mWidth);
  const int32_t startCell = static_cast<int32_t>(size_t(start.Y) * w + size_t(start.X));
  const int32_t endCell = static_cast<int32_t>(size_t(end.Y) * w + size_t(end.X));
  auto estimate = [&](int64_t x, int64_t y) { return scale * double(std::llabs(x - end.X) + std::llabs(y - end.Y)); };
  uint64_t seq = 0;
  mNodes[size_t(startCell)] = Node{0, -1, 0, mStamp};
  mHeap.push_back({estimate(start.X, start.Y), seq++, startCell});
  bool found = false;
  while (!mHeap.empty()) {
    const HeapEntry top = mHeap.front();
    const HeapEntry last = mHeap.back();
    mHeap.pop_back();
    if (!mHeap.empty()) {
      mHeap.front() = last;
      SiftDown(0);
    }
    Node& node = mNodes[size_t(top.cell)];
    // Closes the cell before its neighbours are tried, so no move can queue it again in this
    // search.
    node.heapPos = -1;
    ++mExpanded;
    // Tested when the end leaves the heap, not when it is first reached, since a cheaper way may
    // turn up while it is queued.
    if (top.cell == endCell) {
      found = true;
      break;
    }
    const int64_t x = top.cell % int64_t(w);
    const int64_t y = top.cell / int64_t(w);
    for (const PathMove& m : pattern) {
      const int64_t nx = x + m.X;
      const int64_t ny = y + m.Y;
      if (nx < 0 || ny < 0 || nx >= mWidth || ny >= mHeight) continue;
      const int32_t cell = static_cast<int32_t>(ny * int64_t(w) + nx);
      const double step = double(m.factor) * double(mCost[size_t(cell)]);
      // Skips blocked cells, and also moves whose own factor is infinite.
      if (std::isinf(step)) continue;
      const double g = node.g + step;
      Node& next = mNodes[size_t(cell)];
      if (next.stamp == mStamp) {
        // Closed cells never improve under a consistent heuristic; equal
        // ways keep the one found first.
        if (next.heapPos < 0 || g >= next.g) continue;
        next.g = g;
        next.parent = top.cell;
        mHeap[size_t(next.heapPos)].f = g + estimate(nx, ny);
        // A new number puts the improved cell behind entries of equal estimate already queued.
        mHeap[size_t(next.heapPos)].seq = seq++;
        SiftUp(size_t(next.heapPos));
      } else {
        // Heap position 0 only marks the cell as open until SiftUp stores the true one.
        next = Node{g, top.cell, 0, mStamp};
        mHeap.push_back({g + estimate(nx, ny), seq++, cell});
        SiftUp(mHeap.size() - 1);
      }
    }
  }
  if (!found) return path;
  // The start's parent is -1, which ends the walk; the cells come out end first, hence the
  // reversal.
  for (int32_t c = endCell; c >= 0; c = mNodes[size_t(c)].parent)
    path.push_back({static_cast<int32_t>(c % int64_t(w)), static_cast<int32_t>(c / int64_t(w))});
  std::reverse(path.begin(), path.end());
  return path;
}

}  // namespace skiff
