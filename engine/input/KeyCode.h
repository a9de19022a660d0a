#pragma once

namespace skiff {

// Keys by the codes platforms report in PlatformEvent::key: a printable
// key is its lower-case ASCII code, the others as below. The Android back
// key arrives as Escape, so one key means "back" everywhere.
enum class KeyCode : int {
  None = 0,
  Backspace = 8,
  Tab = 9,
  Return = 13,
  Escape = 27,
  Space = 32,
  Alpha0 = '0',
  Alpha9 = '9',
  A = 'a',
  Z = 'z',
  Delete = 127,
  UpArrow = 273,
  DownArrow = 274,
  RightArrow = 275,
  LeftArrow = 276,
  F1 = 282,  // F1 to F12 follow on
  RightShift = 303,
  LeftShift = 304,
  RightControl = 305,
  LeftControl = 306,
  RightAlt = 307,
  LeftAlt = 308,
  // Mouse buttons as keys: Mouse0 is the left button.
  Mouse0 = 323,
  Mouse1 = 324,
  Mouse2 = 325,
};

}  // namespace skiff
