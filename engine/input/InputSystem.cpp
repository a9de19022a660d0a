/*
 * Turns platform events and injected ones into one input state per frame. Press, Tap, Drag and the
 * like only queue events under a frame number; nothing shows until BeginFrame, hooked into the
 * platform-events phase, reaches that frame. BeginFrame clears what belongs to a single frame and
 * passes each event to Take, which updates keys, mouse and touches. Held keys and the mouse
 * position carry over from frame to frame.
 */
#include "engine/input/InputSystem.h"

#include <algorithm>

namespace skiff {
namespace {

bool IsPointer(PlatformEventType t) {
  return t == PlatformEventType::PointerDown || t == PlatformEventType::PointerMove ||
         t == PlatformEventType::PointerUp;
}

// Anything not listed becomes Text, so the caller must filter first, as BeginFrame does. A new
// event type needs adding both here and in that filter.
InputEvent FromPlatform(const PlatformEvent& p) {
  InputEvent e;
  switch (p.type) {
    case PlatformEventType::PointerDown:
      e.kind = InputEvent::Kind::PointerDown;
      break;
    case PlatformEventType::PointerMove:
      e.kind = InputEvent::Kind::PointerMove;
      break;
    case PlatformEventType::PointerUp:
      e.kind = InputEvent::Kind::PointerUp;
      break;
    case PlatformEventType::KeyDown:
      e.kind = InputEvent::Kind::KeyDown;
      break;
    case PlatformEventType::KeyUp:
      e.kind = InputEvent::Kind::KeyUp;
      break;
    case PlatformEventType::Scroll:
      e.kind = InputEvent::Kind::Scroll;
      e.scroll = {p.scrollX, p.scrollY};
      break;
    default:
      e.kind = InputEvent::Kind::Text;
      break;
  }
  e.position = {p.x, p.y};
  e.pointerId = p.pointerId;
  e.button = p.button;
  e.touch = p.touch;
  e.key = p.key;
  e.text = p.text;
  return e;
}

}  // namespace

// The hook and the direct call can fall in the same frame; the mTaken check in BeginFrame makes
// the second one do nothing.
InputSystem::InputSystem(Engine& engine) : mEngine(engine) {
  engine.AddHook(FramePhase::PlatformEvents, "Input", [this] { BeginFrame(); });
  // Made in the middle of a frame (by its first reader): this frame's
  // events still count.
  if (engine.inFrame()) BeginFrame();
}

// A negative frame means the next one: injected during frame 7, the event comes in frame 8. The
// multimap keeps events of equal frame in insertion order, so they arrive as they were injected.
void InputSystem::Inject(InputEvent e, int64_t frame) {
  if (frame < 0) frame = mEngine.time().frameCount + 1;
  mScheduled.emplace(frame, std::move(e));
}

// An id of 0 or more makes the event a touch; the default -1 makes it the mouse's left button.
void InputSystem::Press(Vector2 p, int64_t frame, int pointerId) {
  Inject(InputEvent::Pointer(InputEvent::Kind::PointerDown, p, pointerId, pointerId >= 0), frame);
}

void InputSystem::Move(Vector2 p, int64_t frame, int pointerId) {
  Inject(InputEvent::Pointer(InputEvent::Kind::PointerMove, p, pointerId, pointerId >= 0), frame);
}

void InputSystem::Release(Vector2 p, int64_t frame, int pointerId) {
  Inject(InputEvent::Pointer(InputEvent::Kind::PointerUp, p, pointerId, pointerId >= 0), frame);
}

void InputSystem::Tap(Vector2 p, int64_t frame, int pointerId) {
  // Resolved before the + 1 below: with -1 left in, the release would be queued for frame 0 and
  // arrive ahead of its press.
  if (frame < 0) frame = mEngine.time().frameCount + 1;
  Press(p, frame, pointerId);
  Release(p, frame + 1, pointerId);
}

// Three points from frame 10 give a press in 10, moves in 11 and 12 and a release in 13. A single
// point acts as a tap, and an empty path does nothing.
void InputSystem::Drag(const std::vector<Vector2>& path, int64_t frame, int pointerId) {
  if (path.empty()) return;
  if (frame < 0) frame = mEngine.time().frameCount + 1;
  Press(path.front(), frame, pointerId);
  for (size_t i = 1; i < path.size(); ++i) Move(path[i], frame + static_cast<int64_t>(i), pointerId);
  Release(path.back(), frame + static_cast<int64_t>(path.size()), pointerId);
}

void InputSystem::Key(int key, int64_t frame) {
  if (frame < 0) frame = mEngine.time().frameCount + 1;
  Inject(InputEvent::Key(InputEvent::Kind::KeyDown, key), frame);
  Inject(InputEvent::Key(InputEvent::Kind::KeyUp, key), frame + 1);
}

void InputSystem::Scroll(Vector2 p, Vector2 steps, int64_t frame) {
  InputEvent e;
  e.kind = InputEvent::Kind::Scroll;
  e.position = p;
  e.scroll = steps;
  Inject(std::move(e), frame);
}

// Counts events, not gestures: a fresh Tap adds two.
size_t InputSystem::pending() const { return mScheduled.size(); }

// An index out of range gives a default Touch, whose phase reads Began, so compare with
// touchCount() first.
Touch InputSystem::GetTouch(int index) const {
  if (index < 0 || index >= touchCount()) return {};
  return mTouches[static_cast<size_t>(index)];
}

void InputSystem::BeginFrame() {
  const int64_t frame = mEngine.time().frameCount;
  // A second pass in the same frame would wipe the key changes and injected events already taken.
  if (frame == mTaken) return;
  mTaken = frame;
  mFrame.clear();
  mDown.clear();
  mUp.clear();
  mText.clear();
  mScroll = {};
  // Lifted fingers leave; the others stand still until they move.
  std::erase_if(mTouches,
                [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (Touch& t : mTouches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
  for (const PlatformEvent& p : mEngine.platformEvents()) {
    if (IsPointer(p.type) || p.type == PlatformEventType::KeyDown || p.type == PlatformEventType::KeyUp ||
        p.type == PlatformEventType::Text || p.type == PlatformEventType::Scroll)
      Take(FromPlatform(p));
  }
  // Injected events of earlier frames that never ran (a frame was skipped
  // by a late injection) come now rather than never.
  while (!mScheduled.empty() && mScheduled.begin()->first <= frame) {
    // Take gets a reference into the map, so the entry is erased only afterwards.
    Take(mScheduled.begin()->second);
    mScheduled.erase(mScheduled.begin());
  }
}

void InputSystem::Take(const InputEvent& e) {
  mFrame.push_back(e);
  auto press = [this](int key) {
    // Only a key not yet held counts as going down, so key repeats leave mDown alone. A press and
    // release within one frame leave the key in both mDown and mUp.
    if (mHeld.insert(key).second) mDown.insert(key);
  };
  auto release = [this](int key) {
    if (mHeld.erase(key)) mUp.insert(key);
  };
  switch (e.kind) {
    case InputEvent::Kind::KeyDown:
      press(e.key);
      return;
    case InputEvent::Kind::KeyUp:
      release(e.key);
      return;
    case InputEvent::Kind::Text:
      mText += e.text;
      return;
    case InputEvent::Kind::Scroll:
      mScroll += e.scroll;
      return;
    default:
      break;
  }
  if (!e.touch) {
    mMouse = e.position;
    // Buttons past 2 count as the middle one: button 4 gives 323 + 2 = 325, Mouse2.
    const int key = static_cast<int>(KeyCode::Mouse0) + std::clamp(e.button, 0, 2);
    if (e.kind == InputEvent::Kind::PointerDown) press(key);
    if (e.kind == InputEvent::Kind::PointerUp) release(key);
    return;
  }
  // Ended touches are passed over, so a finger id lifted and reused within one frame starts a
  // second touch.
  auto it = std::find_if(mTouches.begin(), mTouches.end(),
                         [&](const Touch& t) { return t.fingerId == e.pointerId && t.phase != TouchPhase::Ended; });
  if (e.kind == InputEvent::Kind::PointerDown) {
    if (it == mTouches.end()) mTouches.push_back({e.pointerId, e.position, {}, TouchPhase::Began});
    return;
  }
  if (it == mTouches.end()) return;  // a finger we never saw go down
  // Adds up over the frame: moves from x 10 to 14 and then to 20 give a delta of 10.
  it->deltaPosition += e.position - it->position;
  it->position = e.position;
  // A release wins over every phase, while a move leaves Began in place so that readers still see
  // the touch start.
  if (e.kind == InputEvent::Kind::PointerUp)
    it->phase = TouchPhase::Ended;
  else if (it->phase != TouchPhase::Began)
    it->phase = TouchPhase::Moved;
}

}  // namespace skiff
