#pragma once
#include "engine/platform/Platform.h"

namespace skiff {

// Keys by the codes platforms report in PlatformEvent::key (PlatformKey): a printable
// key is its lower-case ASCII code, the others as below. The Android back
// key arrives as Escape, so one key means "back" everywhere.
enum class KeyCode : int {
  None = 0,
  Backspace = PlatformKey::BACKSPACE,
  Tab = PlatformKey::TAB,
  Return = PlatformKey::RETURN,
  Escape = PlatformKey::ESCAPE,
  Space = PlatformKey::SPACE,
  Alpha0 = '0',
  Alpha9 = '9',
  A = 'a',
  Z = 'z',
  Delete = PlatformKey::DELETE,
  UpArrow = PlatformKey::UP,
  DownArrow = PlatformKey::DOWN,
  RightArrow = PlatformKey::RIGHT,
  LeftArrow = PlatformKey::LEFT,
  F1 = PlatformKey::F1,  // F1 to F12 follow on
  RightShift = PlatformKey::RIGHT_SHIFT,
  LeftShift = PlatformKey::LEFT_SHIFT,
  RightControl = PlatformKey::RIGHT_CTRL,
  LeftControl = PlatformKey::LEFT_CTRL,
  RightAlt = PlatformKey::RIGHT_ALT,
  LeftAlt = PlatformKey::LEFT_ALT,
  // Mouse buttons as keys: Mouse0 is the left button.
  Mouse0 = 323,
  Mouse1 = 324,
  Mouse2 = 325,
};

}  // namespace skiff
