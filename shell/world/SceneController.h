#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/path/AStarGrid.h"
#include "shell/world/CallerPin.h"

namespace skiff {
class Tilemap;
class Transform;
class VirtualCamera2D;
}  // namespace skiff

namespace skiff::shell {

class MainCharacterAnimation;

// The root of a world level. Its block tile map becomes a path-finding grid
// of unit cells in the controller's local space; presses on the scene become
// cells for the scripts (onClickScene); paths are found, turned into corner
// points and walked by the player's character one segment at a time; direct
// movement is checked against the grid; characters are depth-sorted by y;
// the level's follow camera follows the player's character.
class SceneController : public Behaviour {
  SKIFF_OBJECT(SceneController)
 public:
  float SortingTime = 0.5f;  // unscaled seconds between two depth sorts
  Vector2 size;              // the grid in cells, read when created
  ObjectRef<Tilemap> block;  // every cell with a tile is blocked; hidden
  ObjectRef<MainCharacterAnimation> mainCharacter;
  std::function<void()> onReady;
  std::function<void(int32_t, int32_t)> onClickScene;  // the pressed cell
  float speed = 0;                                     // walking speed, units per second

  // Points for walking the player's character to the cell; empty when there
  // is no path (or no character, or it stands off the grid).
  std::vector<Vector3> FindPath(int32_t endX, int32_t endY);
  // The cell path from the player's character's cell.
  std::vector<Position> FindPathRaw(int32_t endX, int32_t endY);
  // The cell path between two points (truncated towards zero), each cell
  // as (X, Y, 0).
  std::vector<Vector3> FindPathOther(Vector3 start, Vector3 end);
  // Cells to corner points, keeping the start's exact row and column, with
  // the middle points of straight runs dropped and `end` last.
  static std::vector<Vector3> Raster(const std::vector<Position>& cells, Vector3 start, Vector3 end);
  void MovePath(const std::vector<Vector3>& path);
  void MoveTo(Vector3 pt);
  void MoveDirect(Vector3 dir);
  void StopDirect();

  // True when the cell may not be stood on: outside `size` or the grid, or
  // blocked.
  bool CheckBlock(int32_t x, int32_t y) const;
  void BlockCell(int32_t x, int32_t y);
  // Opens the cell unless the block layer has a tile there.
  void UnblockCell(int32_t x, int32_t y);
  void UnblockCell2(int32_t x, int32_t y);
  // Throws std::invalid_argument for a cost below 1 or NaN (a script error).
  void SetCellCost(int32_t x, int32_t y, float cost);

  void AddChr(Transform* chr);
  void RemoveChr(Transform* chr);
  // Local z := local y x 0.001: lower characters are nearer the camera.
  void SortingChr();
  void SetCameraSize(float dis);
  void SetCameraFollow(Transform* target);

  // Debugging: "PATH:" / "PATH2:" log lines of a cell or point path.
  static void LogPath(const std::vector<Position>& path);
  static void LogPath2(const std::vector<Vector3>& path);

  // May a walker stand at the point (the player's character's onVerify).
  bool Verify(Vector3 p) const;
  // The grid (empty before the controller is created).
  const AStarGrid& grid() const;
  size_t characterCount() const { return mChrs.size(); }

  void OnCreate() override;
  void OnStart() override;
  void Update() override;

  // `v` truncated (or floored) to a 32-bit cell coordinate; none for NaN,
  // infinities and values beyond 32 bits.
  static std::optional<int32_t> TruncCell(double v);
  static std::optional<int32_t> FloorCell(double v);

 private:
  void NextSegment();
  void HookCharacter();
  void SetUpCamera();
  void PressToCell();
  bool CallReady();
  bool Missing(uint32_t part, const char* what);

  ObjectRef<VirtualCamera2D> mVirtualCamera;
  std::unique_ptr<AStarGrid> mAStar;
  std::array<PathMove, 4> mPattern{};
  int32_t mIndex = 0;
  std::vector<Vector3> mPath;
  std::vector<ObjectRef<Transform>> mChrs;
  float mDeltaTime = 0;
  uint32_t mWarned = 0;
  CallerPin mPin;
};

}  // namespace skiff::shell
