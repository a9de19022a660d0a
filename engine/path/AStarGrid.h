#pragma once
// A grid A* path finder. Cells hold the cost of entering them (1 or more,
// +inf blocks); a search returns a cheapest path of pattern moves.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/path/Position.h"

namespace skiff {

class AStarGrid {
 public:
  // Grids larger than this many cells are refused (made empty).
  static constexpr int64_t MAX_CELLS = int64_t(1) << 24;

  // A negative or too large size gives an empty grid (logged); a default
  // cost below 1 or NaN is refused for 1.
  AStarGrid(int32_t width, int32_t height, float defaultCost = 1.0f);

  int32_t width() const { return mWidth; }
  int32_t height() const { return mHeight; }
  float defaultCost() const { return mDefaultCost; }
  bool Contains(Position p) const { return p.X >= 0 && p.Y >= 0 && p.X < mWidth && p.Y < mHeight; }

  enum class Edit { Done, Outside, Refused };
  // Outside the grid: ignored with a warning. Below 1 or NaN: refused, the
  // caller reports it.
  Edit SetCellCost(Position cell, float cost);
  // The stored cost; +inf for a cell outside the grid.
  float GetCellCost(Position cell) const;
  bool IsBlocked(Position cell) const { return GetCellCost(cell) == kBlocked; }

  // The four edge moves: left, down, right, up, each of factor 1.
  static std::span<const PathMove> EdgePattern();

  // A cheapest path from `start` to `end`, both included, each cell a
  // pattern move from the one before; entering a cell costs the move's
  // factor times the cell's cost, and blocked cells are never entered (the
  // start cell's own cost plays no part). Empty when the end is blocked or
  // unreachable, when start or end lies outside the grid, or when the
  // pattern is refused (a factor below 1 or NaN, a zero move). Ties: among
  // queued cells of equal estimate the one queued first expands first;
  // neighbours are tried in the pattern's order; an equally cheap way to a
  // queued cell does not replace the one it has.
  std::vector<Position> FindPath(Position start, Position end, std::span<const PathMove> pattern);

  // Cells the last search expanded (for tests and benchmarks).
  int64_t lastExpanded() const { return mExpanded; }

  static constexpr float kBlocked = __builtin_huge_valf();

 private:
  // Per-cell search state; valid only when `stamp` is the current query's.
  struct Node {
    double g;
    int32_t parent;
    int32_t heapPos;  // -1: closed
    uint32_t stamp;
  };
  struct HeapEntry {
    double f;
    uint64_t seq;
    int32_t cell;
  };
  static bool Before(const HeapEntry& a, const HeapEntry& b) { return a.f < b.f || (a.f == b.f && a.seq < b.seq); }
  void SiftUp(size_t i);
  void SiftDown(size_t i);
  void Place(size_t i, const HeapEntry& e);
  void NextStamp();

  int32_t mWidth = 0;
  int32_t mHeight = 0;
  float mDefaultCost = 1;
  std::vector<float> mCost;
  // Kept between queries so that a search allocates nothing per cell.
  std::vector<Node> mNodes;
  std::vector<HeapEntry> mHeap;
  uint32_t mStamp = 0;
  int64_t mExpanded = 0;
};

}  // namespace skiff
