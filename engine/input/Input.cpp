/*
 * Gives scripts static access to the running engine's InputSystem. Each call finds the system
 * again through the engine instance and forwards to it, so no input state is kept here, and
 * without an engine the answers are false, zero or empty. The descriptions at the top expose the
 * same functions to the type registry, and RegisterInputTypes adds the KeyCode names that go with
 * them. It has to run before a Lua state is bound, because binding copies the enumeration's values
 * into a table at that moment.
 */
#include "engine/input/Input.h"

namespace skiff {

SKIFF_DEFINE_STATIC_CLASS(Input) {
  t.describe("Keys, mouse buttons and touches of this frame.");
  t.staticMethod("GetKey", &Input::GetKey, "Whether the key (a KeyCode value) is held.").params("key");
  t.staticMethod("GetKeyDown", &Input::GetKeyDown, "Whether the key went down this frame.").params("key");
  t.staticMethod("GetKeyUp", &Input::GetKeyUp, "Whether the key went up this frame.").params("key");
  // The nullptr sits in the setter's place: scripts can read these properties but not assign them.
  t.staticProperty("anyKey", &Input::anyKey, nullptr, "Whether any key or mouse button is held.");
  t.staticProperty("anyKeyDown", &Input::anyKeyDown, nullptr, "Whether any key or mouse button went down this frame.");
  t.staticMethod("GetMouseButton", &Input::GetMouseButton, "Whether the button (0 left, 1 right, 2 middle) is held.")
      .params("button");
  t.staticMethod("GetMouseButtonDown", &Input::GetMouseButtonDown, "Whether the button went down this frame.")
      .params("button");
  t.staticMethod("GetMouseButtonUp", &Input::GetMouseButtonUp, "Whether the button went up this frame.")
      .params("button");
  t.staticProperty("mousePosition", &Input::mousePosition, nullptr, "The mouse in screen pixels, origin bottom-left.");
  t.staticProperty("mouseScrollDelta", &Input::mouseScrollDelta, nullptr,
                   "Wheel steps this frame, up and right positive.");
  t.staticProperty("inputString", &Input::inputString, nullptr, "The text typed this frame.");
  t.staticProperty("touchCount", &Input::touchCount, nullptr, "Fingers on the screen this frame.");
}

namespace {
// Null only while there is no engine, which every caller tests before forwarding. The first call
// may be what creates the InputSystem; its constructor then takes the current frame's events, so a
// first read in mid-frame still sees them.
InputSystem* System() {
  Engine* e = Engine::Instance();
  return e ? &e->System<InputSystem>() : nullptr;
}
}  // namespace

bool Input::GetKey(int key) { return System() && System()->GetKey(key); }
bool Input::GetKeyDown(int key) { return System() && System()->GetKeyDown(key); }
bool Input::GetKeyUp(int key) { return System() && System()->GetKeyUp(key); }
bool Input::anyKey() { return System() && System()->anyKey(); }
bool Input::anyKeyDown() { return System() && System()->anyKeyDown(); }
// The button is an offset from Mouse0: 1 looks up 323 + 1 = 324, which is Mouse1.
bool Input::GetMouseButton(int b) { return System() && System()->GetMouseButton(b); }
bool Input::GetMouseButtonDown(int b) { return System() && System()->GetMouseButtonDown(b); }
bool Input::GetMouseButtonUp(int b) { return System() && System()->GetMouseButtonUp(b); }
Vector3 Input::mousePosition() { return System() ? Vector3(System()->mousePosition()) : Vector3(); }
Vector2 Input::mouseScrollDelta() { return System() ? System()->mouseScrollDelta() : Vector2(); }
std::string Input::inputString() { return System() ? System()->inputString() : std::string(); }
int Input::touchCount() { return System() ? System()->touchCount() : 0; }

void RegisterInputTypes() {
  Input::StaticType();
  std::vector<std::pair<std::string, KeyCode>> keys = {
      {"None", KeyCode::None},
      {"Backspace", KeyCode::Backspace},
      {"Tab", KeyCode::Tab},
      {"Return", KeyCode::Return},
      {"Escape", KeyCode::Escape},
      {"Space", KeyCode::Space},
      {"Delete", KeyCode::Delete},
      {"UpArrow", KeyCode::UpArrow},
      {"DownArrow", KeyCode::DownArrow},
      {"RightArrow", KeyCode::RightArrow},
      {"LeftArrow", KeyCode::LeftArrow},
      {"RightShift", KeyCode::RightShift},
      {"LeftShift", KeyCode::LeftShift},
      {"RightControl", KeyCode::RightControl},
      {"LeftControl", KeyCode::LeftControl},
      {"RightAlt", KeyCode::RightAlt},
      {"LeftAlt", KeyCode::LeftAlt},
      {"Mouse0", KeyCode::Mouse0},
      {"Mouse1", KeyCode::Mouse1},
      {"Mouse2", KeyCode::Mouse2},
  };
  // Only A and Z have enumerators; the letters between are cast from their codes, so 'b' becomes
  // "B" with value 98. The name is upper case, the value stays lower case as platforms report it.
  for (char c = 'a'; c <= 'z'; ++c)
    keys.emplace_back(std::string(1, static_cast<char>(c - 'a' + 'A')), static_cast<KeyCode>(c));
  for (char c = '0'; c <= '9'; ++c) keys.emplace_back(std::string("Alpha") + c, static_cast<KeyCode>(c));
  // Counts up from F1, so f = 4 gives "F5" with the value F1 + 4. This relies on the platform's
  // function key codes being consecutive.
  for (int f = 0; f < 12; ++f)
    keys.emplace_back("F" + std::to_string(f + 1), static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + f));
  // Declared empty and filled afterwards, since part of the list is computed by the loops above.
  auto* info = const_cast<TypeInfo*>(DeclareEnum<KeyCode>("KeyCode", {}));
  for (const auto& [n, v] : keys) info->enumValues.emplace_back(n, static_cast<long long>(v));
}

}  // namespace skiff
