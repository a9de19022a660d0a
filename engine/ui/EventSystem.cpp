/*
 * Turns the frame's input events into handler calls on scene objects. Process finds or makes the
 * pointer's entry in mPointers, raycasts the position, then runs Enter, Press, DragStep or Release
 * on that entry's data, while Scroll takes wheel events on its own path. Those steps talk to each
 * other only through PointerEventData: Press picks the press and drag objects, DragStep may take
 * the press away, and Release reads what is left and clears it. Handlers run in the middle of this
 * and may destroy objects, so targets are held by handle and looked up again after calls.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Guard.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GraphicRaycaster.h"

namespace skiff {
namespace {

// Longest gap in seconds between two presses that still raises the click count.
constexpr float DOUBLE_TAP_SECONDS = 0.3f;

// Calls `call` on every enabled component of `o` that implements I; false
// when none does. A handler may destroy any object at once (a script's
// DestroyImmediate), so every object is held by handle across the calls.
template <class I, class Call>
bool Execute(SceneObject* o, const char* hook, Call call) {
  if (!o || o->IsDestroyed()) return false;
  const ObjectRef<SceneObject> self(o);
  // The list is taken before the first call, so a handler that adds or removes components does not
  // disturb the loop. A component destroyed on the way reads as null and fails both casts below.
  std::vector<ObjectRef<Component>> components;
  for (Component* c : o->GetComponents<Component>()) components.emplace_back(c);
  bool any = false;
  for (const ObjectRef<Component>& ref : components) {
    if (!self || self->IsDestroyed()) break;
    Component* c = ref.get();
    auto* b = dynamic_cast<Behaviour*>(c);
    auto* h = dynamic_cast<I*>(c);
    // Tested right before each call: a handler that disables a sibling keeps it from hearing this
    // same event.
    if (!b || !h || !b->isActiveAndEnabled()) continue;
    any = true;
    GuardHook(c, hook, [&] { call(*h); });
  }
  return any;
}

// Must accept the same components as Execute, or HandlerOf would stop at an object where nothing
// gets called.
template <class I>
bool Handles(const SceneObject* o) {
  for (Component* c : o->GetComponents<Component>()) {
    auto* b = dynamic_cast<Behaviour*>(c);
    if (b && dynamic_cast<I*>(c) && b->isActiveAndEnabled()) return true;
  }
  return false;
}

// The nearest object at or above `o` with a live handler of I.
template <class I>
SceneObject* HandlerOf(SceneObject* o) {
  // The climb passes objects whose handlers are all disabled, so a disabled button lets its parent
  // take the event.
  for (Transform* t = o ? o->transform() : nullptr; t; t = t->parent())
    if (Handles<I>(t->gameObject())) return t->gameObject();
  return nullptr;
}

// Makes a function that calls one interface method on an object; #Method turns the method's name
// into the hook name handed to GuardHook.
#define SKIFF_HANDLER_CALL(Interface, Method) \
  [](SceneObject* o, PointerEventData& d) { return Execute<Interface>(o, #Method, [&](Interface& h) { h.Method(d); }); }

const auto CallEnter = SKIFF_HANDLER_CALL(IPointerEnterHandler, OnPointerEnter);
const auto CallExit = SKIFF_HANDLER_CALL(IPointerExitHandler, OnPointerExit);
const auto CallDown = SKIFF_HANDLER_CALL(IPointerDownHandler, OnPointerDown);
const auto CallUp = SKIFF_HANDLER_CALL(IPointerUpHandler, OnPointerUp);
const auto CallClick = SKIFF_HANDLER_CALL(IPointerClickHandler, OnPointerClick);
const auto CallBeginDrag = SKIFF_HANDLER_CALL(IBeginDragHandler, OnBeginDrag);
const auto CallDrag = SKIFF_HANDLER_CALL(IDragHandler, OnDrag);
const auto CallEndDrag = SKIFF_HANDLER_CALL(IEndDragHandler, OnEndDrag);
const auto CallDrop = SKIFF_HANDLER_CALL(IDropHandler, OnDrop);
const auto CallScroll = SKIFF_HANDLER_CALL(IScrollHandler, OnScroll);
#undef SKIFF_HANDLER_CALL

// The object and its ancestors, innermost first.
std::vector<ObjectRef<SceneObject>> Chain(SceneObject* o) {
  // Handles rather than pointers, since Enter walks the chain while handlers run and may destroy
  // parts of it.
  std::vector<ObjectRef<SceneObject>> out;
  for (Transform* t = o ? o->transform() : nullptr; t; t = t->parent()) out.emplace_back(t->gameObject());
  return out;
}

}  // namespace

// The hook captures this object and the input system by reference, so both have to outlive its
// last run.
EventSystem::EventSystem(Engine& engine) : mEngine(engine) {
  InputSystem& input = engine.System<InputSystem>();
  engine.AddHook(FramePhase::Input, "UIEvents", [this, &input] {
    // A copy: a handler may inject input (a replay driving a test).
    const std::vector<InputEvent> events = input.frameEvents();
    for (const InputEvent& e : events) Process(e);
  });
}

PointerEventData* EventSystem::Pointer(int pointerId) {
  auto it = mPointers.find(pointerId);
  return it == mPointers.end() ? nullptr : it->second.data.get();
}

// Reads the object the last Enter stored, without a new raycast. An untracked pointer, or one
// whose object has been destroyed, is over nothing.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  auto it = mPointers.find(pointerId);
  return it != mPointers.end() && it->second.data->pointerEnter.get() != nullptr;
}

void EventSystem::Process(const InputEvent& e) {
  using Kind = InputEvent::Kind;
  if (e.kind == Kind::Scroll) return Scroll(e);
  if (e.kind != Kind::PointerDown && e.kind != Kind::PointerMove && e.kind != Kind::PointerUp) return;
  // Fingers keep their own id and mouse buttons go below zero: button 0 is -1, button 1 is -2,
  // button 2 is -3. Each button thus has its own press and drag state.
  const int id = e.touch ? e.pointerId : -1 - std::clamp(e.button, 0, 2);
  PointerState& state = mPointers[id];
  if (!state.data) {
    state.data = std::make_unique<PointerEventData>();
    state.data->pointerId = id;
    state.data->button = e.touch ? 0 : std::clamp(e.button, 0, 2);
    state.data->touch = e.touch;
    // Starting at the event's own position makes the first delta zero instead of a jump from the
    // origin.
    state.data->position = e.position;
  }
  // A finger that moves or lifts without having gone down is not followed.
  if (e.touch && !state.pressed && e.kind != Kind::PointerDown) {
    mPointers.erase(id);
    return;
  }
  PointerEventData& d = *state.data;
  // Has to come before the position is overwritten, as it needs the previous one.
  d.delta = e.position - d.position;
  d.position = e.position;

  const std::vector<RaycastResult> hits = GraphicRaycaster::RaycastAll(e.position);
  // Read again after every call out: a handler may have destroyed it.
  const ObjectRef<SceneObject> target(hits.empty() ? nullptr : hits.front().graphic->gameObject());
  d.worldPosition = hits.empty() ? Vector3{} : hits.front().worldPosition;
  d.enterEventCamera = hits.empty() ? nullptr : const_cast<Camera*>(hits.front().canvas->eventCamera());

  switch (e.kind) {
    case Kind::PointerDown:
      if (state.pressed) break;  // a second down without an up: the first press goes on
      Enter(d, target.get());
      Press(d, target.get());
      state.pressed = true;
      break;
    case Kind::PointerMove:
      // For a finger the early return above already leaves only pressed moves here; the mouse also
      // hovers with no button down.
      if (!e.touch || state.pressed) Enter(d, target.get());
      if (state.pressed) DragStep(d);
      break;
    case Kind::PointerUp:
      if (!state.pressed) break;
      Enter(d, target.get());
      // Brings a drag up to the release point, or starts one if the last stretch crossed the
      // threshold, before Release decides between tap and drop.
      if (d.IsPointerMoving()) DragStep(d);
      Release(d, target.get());
      state.pressed = false;
      if (e.touch) {
        // Must run before the erase: the exit handlers are given d, which the map entry owns.
        Enter(d, nullptr);  // a lifted finger is over nothing
        mPointers.erase(id);
      }
      break;
    default:
      break;
  }
}

void EventSystem::Scroll(const InputEvent& e) {
  // The wheel shares entry -1 with the first mouse button, so handlers see that pointer's state.
  // The entry is made here if the wheel turns before the mouse has moved.
  PointerState& state = mPointers[-1];
  if (!state.data) {
    state.data = std::make_unique<PointerEventData>();
    state.data->pointerId = -1;
    state.data->position = e.position;
  }
  const std::vector<RaycastResult> hits = GraphicRaycaster::RaycastAll(e.position);
  SceneObject* target = hits.empty() ? nullptr : HandlerOf<IScrollHandler>(hits.front().graphic->gameObject());
  if (!target) return;
  // The wheel's data is the mouse's, holding the steps for this call only.
  const ObjectRef<PointerEventData> d(state.data.get());
  d->scrollDelta = e.scroll;
  CallScroll(target, *d);
  // The handle is asked again because the data may have gone during the call; otherwise the steps
  // are cleared so later events do not carry them.
  if (d) d->scrollDelta = {};
}

// Moves the pointer from one object to another, telling just the part of the hierarchy that
// changed. Going from button A to button B in the same panel, A hears exit and B hears enter,
// while the panel and everything above it hear nothing. A null target makes the whole old chain
// exit.
void EventSystem::Enter(PointerEventData& d, SceneObject* target) {
  SceneObject* old = d.pointerEnter.get();
  if (old == target) return;
  const std::vector<ObjectRef<SceneObject>> oldChain = Chain(old), newChain = Chain(target);
  const ObjectRef<SceneObject> entered(target);
  // Exit up to the first ancestor both share; enter from there down.
  ObjectRef<SceneObject> common;
  for (const auto& o : oldChain)
    if (std::find(newChain.begin(), newChain.end(), o) != newChain.end()) {
      common = o;
      break;
    }
  for (const auto& o : oldChain) {
    if (o == common) break;
    CallExit(o.get(), d);
    // Entries whose object was destroyed are swept out along with the one that was left.
    std::erase_if(d.hovered, [&o](const ObjectRef<SceneObject>& h) { return h == o || !h.get(); });
  }
  // Set between the two loops: exit handlers still see the old object here, enter handlers already
  // the new one.
  d.pointerEnter = entered;
  std::vector<ObjectRef<SceneObject>> entering;
  for (const auto& o : newChain) {
    if (o == common) break;
    entering.push_back(o);
  }
  // Backwards through the list, so parents hear enter before their children. Inserting each at the
  // front keeps hovered innermost first.
  for (auto it = entering.rbegin(); it != entering.rend(); ++it) {
    if (!it->get()) continue;
    CallEnter(it->get(), d);
    if (it->get()) d.hovered.insert(d.hovered.begin(), *it);
  }
}

// Starts a press: resets the drag and tap state, calls down, then stores who gets the up, the tap
// and the drag.
void EventSystem::Press(PointerEventData& d, SceneObject* target) {
  d.eligibleForClick = true;
  d.delta = {};
  d.dragging = false;
  // Reset before the down call, so a down handler can switch it off and have the drag begin on the
  // first move.
  d.useDragThreshold = true;
  d.pressPosition = d.position;
  d.pressEventCamera = d.enterEventCamera.get();
  const ObjectRef<SceneObject> hit(target);
  ObjectRef<SceneObject> pressed(HandlerOf<IPointerDownHandler>(target));
  if (pressed) CallDown(pressed.get(), d);
  // Also reached when the down handler destroyed its own object; the search then starts from the
  // hit, if that still exists.
  if (!pressed) pressed = HandlerOf<IPointerClickHandler>(hit.get());
  const float now = static_cast<float>(Time::unscaledTime());
  // Presses on one object at 1.0 s and 1.2 s give counts 1 and 2; a third at 1.6 s is 0.4 s later
  // and starts again at 1. lastPress comes from the previous Release.
  if (pressed && pressed == d.lastPress && now - d.clickTime < DOUBLE_TAP_SECONDS)
    ++d.clickCount;
  else
    d.clickCount = 1;
  d.clickTime = now;
  d.pointerPress = pressed;
  d.rawPointerPress = hit;
  // Chosen once, at the press. Later moves keep going to this object even when the pointer has
  // left it.
  d.pointerDrag = HandlerOf<IDragHandler>(hit.get());
}

void EventSystem::DragStep(PointerEventData& d) {
  const ObjectRef<SceneObject> drag = d.pointerDrag;
  if (!drag) return;
  if (!d.dragging) {
    // Measured from the press and not from the last move: with a threshold of 10, two moves of 6
    // pixels the same way add up to 12 and start the drag on the second.
    const float moved = (d.position - d.pressPosition).magnitude();
    if (d.useDragThreshold && moved < static_cast<float>(pixelDragThreshold)) return;
    d.dragging = true;
    d.eligibleForClick = false;  // a drag is never a tap, whoever took the press
    CallBeginDrag(drag.get(), d);
  }
  // Happens once per press, since pointerPress is cleared here; Release then finds no press and
  // sends no second up. When one object takes both press and drag, it keeps the press and gets its
  // up at the release.
  if (SceneObject* press = d.pointerPress.get(); press && press != drag.get()) {
    CallUp(press, d);
    d.eligibleForClick = false;
    d.pointerPress = nullptr;
    d.rawPointerPress = nullptr;
  }
  CallDrag(drag.get(), d);
}

void EventSystem::Release(PointerEventData& d, SceneObject* target) {
  const ObjectRef<SceneObject> hit(target);
  // Kept aside because the up handler receives d and the fields are cleared at the end, while
  // lastPress still needs the object.
  const ObjectRef<SceneObject> press = d.pointerPress;
  if (press) CallUp(press.get(), d);
  // The click handler is looked up after the up call, so one that was disabled or destroyed there
  // gets no tap. A press taken by an object that only handles down does not match and gives no tap
  // either.
  if (press && d.eligibleForClick && press.get() == HandlerOf<IPointerClickHandler>(hit.get())) {
    CallClick(press.get(), d);
  } else if (d.dragging) {
    if (SceneObject* drop = HandlerOf<IDropHandler>(hit.get())) CallDrop(drop, d);
  }
  // Read again after the drop call, which may have destroyed the dragged object.
  if (SceneObject* drag = d.pointerDrag.get(); drag && d.dragging) CallEndDrag(drag, d);
  // Null when a drag took the press away, so the next press counts as a first tap.
  d.lastPress = press;
  d.eligibleForClick = false;
  d.pointerPress = nullptr;
  d.rawPointerPress = nullptr;
  d.pointerDrag = nullptr;
  d.dragging = false;
}

}  // namespace skiff
