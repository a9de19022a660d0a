/*
 * Turns a tile layer into a grid of walkable cells and drives the player's character over it.
 * OnCreate builds the grid, and OnStart then hooks the character, sets up the camera and calls
 * onReady. A path goes from grid cells through Raster to points; MovePath starts the first
 * segment, and the character's onFinish brings NextSegment for each further one, with mPath and
 * mIndex holding the progress. Update handles presses first and the timed depth sort second.
 * Script callbacks may destroy the controller, so the code checks that it still lives before
 * touching its members again.
 */
#include "shell/world/SceneController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "engine/camera2d/Confiner2D.h"
#include "engine/camera2d/VirtualCamera2D.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/tilemap/Tilemap.h"
#include "engine/ui/EventSystem.h"
#include "shell/world/MainCharacterAnimation.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(SceneController, Behaviour::StaticType()) {
  t.describe("The root of a world level: its path-finding grid, presses on the scene, walks and depth sorting.");
  t.field("SortingTime", &SceneController::SortingTime, "Unscaled seconds between two depth sorts.");
  t.field("size", &SceneController::size, "The grid in cells (width, height), read when the controller is created.");
  t.field("block", &SceneController::block, "The block layer: every cell holding a tile is blocked.");
  t.field("mainCharacter", &SceneController::mainCharacter, "The player's character.");
  t.field("onReady", &SceneController::onReady, "Called once the controller has started.");
  t.field("onClickScene", &SceneController::onClickScene, "A press on the scene: the cell (x, y).");
  t.field("speed", &SceneController::speed, "Walking speed in units per second.");
  t.method("FindPath", &SceneController::FindPath, "Points for walking the player's character to a cell.")
      .params("endX", "endY");
  t.method("FindPathRaw", &SceneController::FindPathRaw, "The cell path from the player's character's cell.")
      .params("endX", "endY");
  t.method("FindPathOther", &SceneController::FindPathOther, "The cell path between two points, as (X, Y, 0).")
      .params("startPt", "endPt");
  // Raster is static, so this wrapper takes a controller it does not use, to fit the form of a
  // method.
  t.method(
       "Raster",
       +[](SceneController&, std::vector<Position> cells, Vector3 start, Vector3 end) {
         return SceneController::Raster(cells, start, end);
       },
       "Cells to corner points from start to end.")
      .params("cells", "startPt", "endPt");
  t.method("MovePath", &SceneController::MovePath, "Walks the player's character along a point path.").params("path");
  t.method("MoveTo", &SceneController::MoveTo, "Walks the player's character straight to a point.").params("pt");
  t.method("MoveDirect", &SceneController::MoveDirect, "Moves the player's character along a direction.").params("dir");
  t.method("StopDirect", &SceneController::StopDirect, "Ends direct movement.");
  t.method("CheckBlock", &SceneController::CheckBlock, "True when the cell may not be stood on.").params("x", "y");
  t.method("BlockCell", &SceneController::BlockCell, "Blocks the cell.").params("x", "y");
  t.method("UnblockCell", &SceneController::UnblockCell, "Opens the cell unless the block layer holds a tile there.")
      .params("x", "y");
  t.method("UnblockCell2", &SceneController::UnblockCell2, "Opens the cell.").params("x", "y");
  t.method("SetCellCost", &SceneController::SetCellCost, "The cost of entering the cell (1 or more, or inf).")
      .params("x", "y", "cost");
  t.method("AddChr", &SceneController::AddChr, "Adds a character to depth sorting.").params("chr");
  t.method("RemoveChr", &SceneController::RemoveChr, "Removes a character from depth sorting.").params("chr");
  t.method("SortingChr", &SceneController::SortingChr, "Sorts the characters by depth now.");
  t.method("SetCameraSize", &SceneController::SetCameraSize, "Half the visible height in world units.").params("dis");
  t.method("SetCameraFollow", &SceneController::SetCameraFollow, "The camera follows this transform.").params("target");
}

namespace {
// One bit for each part that can be absent; Missing keeps them in mWarned so that each is reported
// once.
enum : uint32_t {
  MISSING_BLOCK = 1u << 0,
  MISSING_CHARACTER = 1u << 1,
  MISSING_CAMERA = 1u << 2,
  MISSING_BOUNDS = 1u << 3,
  MISSING_BODY = 1u << 4,
  MISSING_GRID = 1u << 5,
};

// The longest finite result, such as -1.234567e-308, has 14 characters, so the buffer is large
// enough.
std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", v);
  return text;
}
}  // namespace

std::optional<int32_t> SceneController::TruncCell(double v) {
  // The limits are open and lie one beyond the lowest value and one beyond the highest because the
  // fraction is cut afterwards: -2147483648.9 still becomes the lowest 32-bit value, while
  // 2147483648 does not fit.
  if (!(v > -2147483649.0 && v < 2147483648.0)) return std::nullopt;  // NaN fails too
  return static_cast<int32_t>(std::trunc(v));
}

// Differs from TruncCell below zero: -0.5 becomes cell -1 here but cell 0 there, so a point just
// left of the grid is not taken for its first column.
std::optional<int32_t> SceneController::FloorCell(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  return TruncCell(std::floor(v));
}

// Warns on the first call for a part and stays quiet afterwards, since mWarned is not reset. The
// result is true on every call, whether or not a warning was written.
bool SceneController::Missing(uint32_t part, const char* what) {
  if (!(mWarned & part)) {
    mWarned |= part;
    Console::Warning("SceneController on " + gameObject()->name() + ": no " + what);
  }
  return true;
}

const AStarGrid& SceneController::grid() const {
  // Static, so the returned reference stays valid when there is no grid yet.
  static const AStarGrid empty(0, 0);
  return mAStar ? *mAStar : empty;
}

// Builds the grid from size and then blocks every cell under a tile. Fractions are cut, so a size
// of (10.7, 8) makes a grid of 10 by 8 cells. Without a block layer the grid stays fully open.
void SceneController::OnCreate() {
  // A size that is not a whole number of 32 bits (NaN, inf, negative, huge)
  // gives an empty grid rather than one read out of range.
  const auto w = TruncCell(size.x), h = TruncCell(size.y);
  if (!w || !h || *w < 0 || *h < 0)
    Console::Warning("SceneController on " + gameObject()->name() + ": size (" + Number(size.x) + ", " +
                     Number(size.y) + ") is not a grid; the grid is empty");
  const bool usable = w && h && *w >= 0 && *h >= 0;
  mAStar = std::make_unique<AStarGrid>(usable ? *w : 0, usable ? *h : 0, 1.0f);
  // Steps go left, down, right and up at equal cost, with no diagonals, so a cell path has only
  // horizontal and vertical segments.
  mPattern = {PathMove{-1, 0, 1.0f}, PathMove{0, -1, 1.0f}, PathMove{1, 0, 1.0f}, PathMove{0, 1, 1.0f}};

  Tilemap* map = block.get();
  if (!map) {
    Missing(MISSING_BLOCK, "block");
    return;
  }
  const BoundsInt b = map->cellBounds();
  for (int j = 0; j < b.height; ++j)
    for (int i = 0; i < b.width; ++i) {
      // Summed in 64 bits, because an origin near the 32-bit limit plus the offset would overflow
      // an int.
      const int64_t x = int64_t{b.x} + i, y = int64_t{b.y} + j;
      if (x > INT32_MAX || y > INT32_MAX) continue;
      const Position cell{static_cast<int32_t>(x), static_cast<int32_t>(y)};
      // Tiles off the grid block nothing (and are not worth a warning each).
      if (mAStar->Contains(cell) && map->HasTile(cell.X, cell.Y)) mAStar->SetCellCost(cell, AStarGrid::kBlocked);
    }
  // Switches off the layer's whole object, not just its drawing. The reference in block is kept,
  // since UnblockCell still asks it for tiles.
  map->gameObject()->SetActive(false);
}

// onReady comes last: the callback finds the character and camera set up, and nothing here touches
// the controller after it, as it may be gone by then.
void SceneController::OnStart() {
  HookCharacter();
  SetUpCamera();
  CallReady();
}

// Called from OnStart alone, so a character assigned later does not get these two callbacks.
// Handlers set on the character earlier are replaced.
void SceneController::HookCharacter() {
  MainCharacterAnimation* c = mainCharacter.get();
  if (!c) {
    Missing(MISSING_CHARACTER, "mainCharacter");
    return;
  }
  // The callbacks hold this reference instead of a bare pointer because the character can outlive
  // the controller. Once the controller is gone, onFinish does nothing and onVerify answers false,
  // which refuses direct movement.
  const ObjectRef<SceneController> self(this);
  c->onFinish = [self] {
    if (Lives(ObjectRef<Component>(self.get()))) self->NextSegment();
  };
  c->onVerify = [self](Vector3 p) { return self.get() && self->Verify(p); };
}

// Needs an object tagged VirtualCamera that carries the camera component. The loop over old
// confiners ends only when GetComponent finds none, so they must be destroyed immediately; a
// deferred destroy would find the same one forever.
void SceneController::SetUpCamera() {
  SceneObject* cam = SceneObject::FindWithTag("VirtualCamera");
  VirtualCamera2D* v = cam ? cam->GetComponent<VirtualCamera2D>() : nullptr;
  if (!v) {
    Missing(MISSING_CAMERA, "\"VirtualCamera\"");
    return;
  }
  // Stored before the later steps so that SetCameraSize and SetCameraFollow work even when the
  // body or the bounding collider is absent.
  mVirtualCamera = v;
  MainCharacterAnimation* c = mainCharacter.get();
  if (c && c->anim.get())
    v->SetFollow(c->anim->transform());
  else if (c)
    Missing(MISSING_BODY, "body on mainCharacter to follow");
  // The level's own confiner goes at once (the camera reads the first one
  // on its object); a new one keeps the view in our bounds.
  while (Confiner2D* old = cam->GetComponent<Confiner2D>()) DestroyImmediate(old);
  // The bounds are a collider on the controller's own object. Without one the camera is left with
  // no confiner, as the old ones are already gone.
  Collider2D* bounds = GetComponent<Collider2D>();
  if (!bounds) {
    Missing(MISSING_BOUNDS, "bounding collider");
    return;
  }
  cam->AddComponent<Confiner2D>()->boundingShape2D = bounds;
}

// Returns false when the callback destroyed the controller, and true when no callback is set.
bool SceneController::CallReady() {
  if (!onReady) return true;
  const ObjectRef<Component> self(this);
  {
    const CallerPin::Scope running = mPin.Enter(this);
    // Runs a copy, because the script may replace or clear onReady from inside the call, which
    // would destroy the function while it executes.
    const auto callback = onReady;
    callback();
  }
  return Lives(self);
}

void SceneController::Update() {
  const ObjectRef<Component> self(this);
  PressToCell();
  // A press handler may have destroyed the controller, so the timer must not be touched before
  // this test.
  if (!Lives(self)) return;
  mDeltaTime += Time::unscaledDeltaTime();
  if (mDeltaTime >= SortingTime) {
    // The surplus is dropped, not carried over: with an interval of 0.5 and frames of 0.3 seconds,
    // a sort comes at 0.6, on every second frame.
    mDeltaTime = 0;
    SortingChr();
  }
}

// Turns a press that began this frame into a cell and hands it to onClickScene. Only the first
// touch counts, and the mouse is asked when that touch did not just begin. The cell is not checked
// against the grid, so the handler can receive negative or outside coordinates.
void SceneController::PressToCell() {
  Engine* engine = Engine::Instance();
  if (!engine) return;
  const InputSystem& input = engine->System<InputSystem>();
  // Stays -1 for the mouse; a touch puts its finger id here for the UI test below.
  int pointer = -1;
  Vector2 screen;
  if (input.touchCount() > 0 && input.GetTouch(0).phase == TouchPhase::Began) {
    pointer = input.GetTouch(0).fingerId;
    screen = input.GetTouch(0).position;
  } else if (input.GetMouseButtonDown(0)) {
    screen = input.mousePosition();
  } else {
    return;
  }
  if (engine->System<EventSystem>().IsPointerOverGameObject(pointer)) return;
  Camera* cam = Camera::main();
  if (!cam) return;
  // ScreenToWorldPoint needs the distance from the camera to the scene plane, taken here along z,
  // so the camera is expected to look along that axis.
  const float depth = std::fabs(transform()->position().z - cam->transform()->position().z);
  const Vector3 world = cam->ScreenToWorldPoint({screen.x, screen.y, depth});
  // Cells are units of the controller's local space, so a moved or scaled root still maps presses
  // to its own cells. A local point (3.7, -0.2) gives cell (3, -1).
  const Vector3 local = transform()->InverseTransformPoint(world);
  const auto x = FloorCell(local.x), y = FloorCell(local.y);
  if (!x || !y || !onClickScene) return;
  const CallerPin::Scope running = mPin.Enter(this);
  const auto callback = onClickScene;
  callback(*x, *y);
}

// The start cell is the floor of the character's logical position. The result is empty without a
// character, without a grid or when the position does not fit a cell.
std::vector<Position> SceneController::FindPathRaw(int32_t endX, int32_t endY) {
  MainCharacterAnimation* c = mainCharacter.get();
  if (!c) {
    Missing(MISSING_CHARACTER, "mainCharacter");
    return {};
  }
  const Vector3 p = c->Position();
  const auto sx = FloorCell(p.x), sy = FloorCell(p.y);
  if (!sx || !sy || !mAStar) return {};
  return mAStar->FindPath({*sx, *sy}, {endX, endY}, mPattern);
}

std::vector<Vector3> SceneController::FindPath(int32_t endX, int32_t endY) {
  const std::vector<Position> cells = FindPathRaw(endX, endY);
  if (cells.empty()) return {};
  // A non-empty cell path proves that FindPathRaw found the character, so the pointer needs no
  // test here. The end point is the cell's whole-number corner, not its centre: cell (4, 7) gives
  // (4, 7, 0).
  return Raster(cells, mainCharacter->Position(), {static_cast<float>(endX), static_cast<float>(endY), 0.0f});
}

std::vector<Vector3> SceneController::FindPathOther(Vector3 start, Vector3 end) {
  const auto sx = TruncCell(start.x), sy = TruncCell(start.y);
  const auto ex = TruncCell(end.x), ey = TruncCell(end.y);
  if (!sx || !sy || !ex || !ey || !mAStar) return {};
  std::vector<Vector3> out;
  for (const Position& p : mAStar->FindPath({*sx, *sy}, {*ex, *ey}, mPattern))
    out.emplace_back(static_cast<float>(p.X), static_cast<float>(p.Y), 0.0f);
  return out;
}

// Works in two passes: each cell becomes a point, then needless middle points are removed. The
// result is empty for no cells or for a start that does not fit a cell.
std::vector<Vector3> SceneController::Raster(const std::vector<Position>& cells, Vector3 start, Vector3 end) {
  if (cells.empty()) return {};
  const auto sx = FloorCell(start.x), sy = FloorCell(start.y);
  if (!sx || !sy) return {};
  std::vector<Vector3> pts;
  pts.reserve(cells.size() + 1);
  for (const Position& c : cells) {
    // Cells in the start's column keep its exact x, and others in its row keep its exact y, so the
    // walker is not pulled sideways first. From (2.5, 3.5), cell (2, 6) becomes (2.5, 6) and cell
    // (5, 3) becomes (5, 3.5).
    if (c.X == *sx)
      pts.emplace_back(start.x, static_cast<float>(c.Y), 0.0f);
    else if (c.Y == *sy)
      pts.emplace_back(static_cast<float>(c.X), start.y, 0.0f);
    else
      pts.emplace_back(static_cast<float>(c.X), static_cast<float>(c.Y), 0.0f);
  }
  if (pts.size() > 2) {
    // From the end backwards: a point between two parallel segments goes.
    Vector3 d = pts.back() - pts[pts.size() - 2];
    // Erasing from the back leaves the lower indices valid. For (0,0), (1,0), (2,0), (2,1) the
    // corner (2,0) stays because the segments beside it are not parallel; then (1,0) goes, leaving
    // three points.
    for (size_t k = pts.size() - 2; k-- > 0;) {
      const Vector3 e = pts[k + 1] - pts[k];
      if (d.x * e.y - d.y * e.x == 0)
        pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(k + 1));
      else
        d = e;
    }
  }
  // Appends end only when the last point differs from it, so the walk does not finish with a
  // segment of zero length.
  const Vector3& last = pts.back();
  if (!(last.x == end.x && last.y == end.y && last.z == end.z)) pts.push_back(end);
  return pts;
}

// An empty path is ignored and leaves a running walk as it is.
void SceneController::MovePath(const std::vector<Vector3>& path) {
  if (path.empty()) return;
  MainCharacterAnimation* c = mainCharacter.get();
  if (!c) {
    Missing(MISSING_CHARACTER, "mainCharacter");
    return;
  }
  // Set before BeginMove, because FinishMove can lead to NextSegment within this call. That moves
  // on to index 2, which for a path of one or two points lies past the end and stops the walk.
  mIndex = 1;
  mPath = path;
  // The first point of a longer path is where the character stands.
  if (c->BeginMove(path.size() == 1 ? path[0] : path[1], speed) == MainCharacterAnimation::MoveStart::Arrived)
    c->FinishMove();
}

void SceneController::MoveTo(Vector3 pt) {
  MainCharacterAnimation* c = mainCharacter.get();
  if (!c) {
    Missing(MISSING_CHARACTER, "mainCharacter");
    return;
  }
  // With no points left, NextSegment finds nothing to walk after the arrival and calls Stop.
  // Leftover points of an earlier path would otherwise be walked next.
  mPath.clear();
  mIndex = 0;
  if (c->BeginMove(pt, speed) == MainCharacterAnimation::MoveStart::Arrived) c->FinishMove();
}

// The character's onFinish. Points it already stands on are passed over in
// this loop, so a path of many equal points cannot recurse through
// MoveTo -> onFinish.
void SceneController::NextSegment() {
  MainCharacterAnimation* c = mainCharacter.get();
  if (!c) return;
  for (;;) {
    // Held at the maximum, since overflowing a signed integer is undefined.
    if (mIndex < INT32_MAX) ++mIndex;
    if (mIndex < 0 || static_cast<size_t>(mIndex) >= mPath.size()) {
      c->Stop();  // the path is done (or there was none): one stop message
      return;
    }
    switch (c->BeginMove(mPath[static_cast<size_t>(mIndex)], speed)) {
      case MainCharacterAnimation::MoveStart::Started:
      // A refused segment ends the walk without a call to Stop from here.
      case MainCharacterAnimation::MoveStart::Refused:
        return;
      case MainCharacterAnimation::MoveStart::Arrived:
        break;
    }
  }
}

void SceneController::MoveDirect(Vector3 dir) {
  if (MainCharacterAnimation* c = mainCharacter.get())
    c->MoveDirect(dir, speed);
  else
    Missing(MISSING_CHARACTER, "mainCharacter");
}

void SceneController::StopDirect() {
  if (MainCharacterAnimation* c = mainCharacter.get())
    c->StopDirect();
  else
    Missing(MISSING_CHARACTER, "mainCharacter");
}

bool SceneController::Verify(Vector3 p) const {
  // Negative values must go before the truncation, which would turn -0.5 into cell 0. Written as
  // negations so that NaN is refused too.
  if (!(p.x >= 0) || !(p.y >= 0)) return false;
  const auto x = TruncCell(p.x), y = TruncCell(p.y);
  return x && y && !CheckBlock(*x, *y);
}

bool SceneController::CheckBlock(int32_t x, int32_t y) const {
  // The upper limit is exclusive: with a width of 10, column 9 passes and column 10 counts as
  // blocked. A NaN size blocks everything.
  if (x < 0 || y < 0 || !(static_cast<float>(x) < size.x) || !(static_cast<float>(y) < size.y)) return true;
  // `size` may have been rewritten since the grid was made: the grid bounds.
  const Position cell{x, y};
  return !mAStar || !mAStar->Contains(cell) || mAStar->IsBlocked(cell);
}

void SceneController::BlockCell(int32_t x, int32_t y) { SetCellCost(x, y, AStarGrid::kBlocked); }

void SceneController::UnblockCell(int32_t x, int32_t y) {
  Tilemap* map = block.get();
  // The tile layer wins: a cell opened here must have no tile, while UnblockCell2 opens it
  // regardless.
  if (map && map->HasTile(x, y)) return;
  UnblockCell2(x, y);
}

void SceneController::UnblockCell2(int32_t x, int32_t y) {
  if (mAStar) SetCellCost(x, y, mAStar->defaultCost());
}

void SceneController::SetCellCost(int32_t x, int32_t y, float cost) {
  if (!mAStar) return;
  // Calls made before the grid exists are dropped silently; only a cost the grid refuses throws.
  // BlockCell and UnblockCell2 come through here as well.
  if (mAStar->SetCellCost({x, y}, cost) == AStarGrid::Edit::Refused)
    throw std::invalid_argument("cell cost " + Number(cost) + " refused: costs are 1 or more, or inf");
}

void SceneController::AddChr(Transform* chr) {
  if (!chr) return;
  // A character added twice is kept once, so a single RemoveChr is enough.
  if (std::find(mChrs.begin(), mChrs.end(), ObjectRef<Transform>(chr)) == mChrs.end()) mChrs.emplace_back(chr);
}

void SceneController::RemoveChr(Transform* chr) {
  // Also drops references to destroyed characters; a null argument removes just those.
  std::erase_if(mChrs, [chr](const ObjectRef<Transform>& t) { return t.get() == chr || !t.get(); });
}

void SceneController::SortingChr() {
  // Destroyed characters leave the list here.
  std::erase_if(mChrs, [](const ObjectRef<Transform>& t) { return !t.get(); });
  for (const ObjectRef<Transform>& t : mChrs) {
    // x and y stay as they are: a local y of 250 gives z 0.25. The references need no test, since
    // dead ones were erased just above.
    const Vector3 p = t->localPosition();
    t->setLocalPosition({p.x, p.y, p.y * 0.001f});
  }
}

void SceneController::SetCameraSize(float dis) {
  // The camera is known only once OnStart has found it; before that the call changes nothing and
  // uses up the single warning for a missing camera.
  if (VirtualCamera2D* v = mVirtualCamera.get())
    v->SetOrthographicSize(dis);
  else
    Missing(MISSING_CAMERA, "\"VirtualCamera\"");
}

void SceneController::SetCameraFollow(Transform* target) {
  if (VirtualCamera2D* v = mVirtualCamera.get())
    v->SetFollow(target);
  else
    Missing(MISSING_CAMERA, "\"VirtualCamera\"");
}

void SceneController::LogPath(const std::vector<Position>& path) {
  std::string line = "PATH:";
  for (const Position& p : path) line += "Position: (" + std::to_string(p.X) + ", " + std::to_string(p.Y) + "),";
  Console::Log(line);
}

void SceneController::LogPath2(const std::vector<Vector3>& path) {
  std::string line = "PATH2:";
  for (const Vector3& p : path) line += "(" + Number(p.x) + ", " + Number(p.y) + "), ";
  Console::Log(line);
}

}  // namespace skiff::shell
