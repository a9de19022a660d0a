#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"

namespace skiff {

// One pointer or key event as the frame sees it: from the platform, or
// injected by a test or a replay.
struct InputEvent {
  enum class Kind { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, Text, Scroll };
  Kind kind = Kind::PointerDown;
  Vector2 position;    // screen pixels, origin bottom-left
  int pointerId = -1;  // a finger's id; the mouse is -1
  int button = 0;      // mouse button: 0 left, 1 right, 2 middle
  bool touch = false;
  int key = 0;  // a KeyCode value
  std::string text;
  Vector2 scroll;  // Scroll: wheel steps (up and right positive) at position

  static InputEvent Pointer(Kind k, Vector2 p, int pointerId = -1, bool touch = false) {
    InputEvent e;
    e.kind = k;
    e.position = p;
    e.pointerId = pointerId;
    e.touch = touch;
    return e;
  }
  static InputEvent Key(Kind k, int key) {
    InputEvent e;
    e.kind = k;
    e.key = key;
    return e;
  }
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 deltaPosition;  // since the last frame
  TouchPhase phase = TouchPhase::Began;
};

// The engine's pointers, touches and keys. In the platform-events phase of
// each frame it takes the platform's pointer, key and text events, then the
// injected events due in that frame, in the order given; the state below
// reads as of that frame. Frames are counted as Time.frameCount: the first
// Step is frame 1.
//
// Injection (tests, --replay): each call names the frame its first event
// comes in (-1: the next frame to run); a tap is a press in that frame and
// a release in the next, a drag a press at the first point, one move a
// frame along the path and a release at the last point a frame later, a
// key a press and a release a frame later, a scroll one wheel event.
class InputSystem final : public EngineSystem {
 public:
  explicit InputSystem(Engine& engine);

  void Inject(InputEvent e, int64_t frame = -1);
  void Press(Vector2 p, int64_t frame = -1, int pointerId = -1);
  void Move(Vector2 p, int64_t frame = -1, int pointerId = -1);
  void Release(Vector2 p, int64_t frame = -1, int pointerId = -1);
  void Tap(Vector2 p, int64_t frame = -1, int pointerId = -1);
  void Drag(const std::vector<Vector2>& path, int64_t frame = -1, int pointerId = -1);
  void Key(int key, int64_t frame = -1);
  // Wheel steps (up and right positive) with the mouse at p.
  void Scroll(Vector2 p, Vector2 steps, int64_t frame = -1);
  // Injected events not delivered yet.
  size_t pending() const;

  // This frame's events, in order (the UI event system reads them).
  const std::vector<InputEvent>& frameEvents() const { return mFrame; }

  bool GetKey(int key) const { return mHeld.count(key) > 0; }
  bool GetKeyDown(int key) const { return mDown.count(key) > 0; }
  bool GetKeyUp(int key) const { return mUp.count(key) > 0; }
  bool anyKey() const { return !mHeld.empty(); }
  bool anyKeyDown() const { return !mDown.empty(); }
  bool GetMouseButton(int button) const { return GetKey(static_cast<int>(KeyCode::Mouse0) + button); }
  bool GetMouseButtonDown(int button) const { return GetKeyDown(static_cast<int>(KeyCode::Mouse0) + button); }
  bool GetMouseButtonUp(int button) const { return GetKeyUp(static_cast<int>(KeyCode::Mouse0) + button); }
  Vector2 mousePosition() const { return mMouse; }
  // Wheel steps this frame (up and right positive).
  Vector2 mouseScrollDelta() const { return mScroll; }
  // Text typed this frame.
  const std::string& inputString() const { return mText; }
  // Fingers down this frame or lifted in it, oldest first.
  int touchCount() const { return static_cast<int>(mTouches.size()); }
  Touch GetTouch(int index) const;

 private:
  void BeginFrame();
  void Take(const InputEvent& e);

  Engine& mEngine;
  int64_t mTaken = -1;  // the frame whose events were last taken
  std::multimap<int64_t, InputEvent> mScheduled;
  std::vector<InputEvent> mFrame;
  std::set<int> mHeld, mDown, mUp;
  Vector2 mMouse;
  Vector2 mScroll;
  std::string mText;
  std::vector<Touch> mTouches;
};

}  // namespace skiff
