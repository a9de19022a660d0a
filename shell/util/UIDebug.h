#pragma once
// The on-screen debug log: the most recent lines handed to it (scripts use
// Util.LogUI), drawn by the immediate-mode GUI, in red, twice with a
// one-unit offset, 17 units apart from the top-left.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace skiff::shell {

class UIDebug : public Behaviour {
  SKIFF_OBJECT(UIDebug)

 public:
  static constexpr size_t MAX_LINES = 21;
  // Splits `text` at line feeds; empty text adds nothing. Only the newest
  // MAX_LINES lines are kept. The first line creates the instance, so it
  // is called on the main thread (scripts, through Util.LogUI).
  static void Log(std::string_view text);
  // The values joined with ", " as one line.
  static void Log(const std::vector<std::string>& objs);
  // Oldest first.
  static std::vector<std::string> Lines();
  static void Clear();
  // The outline of a box (its x-y rectangle at the centre's z) as four red
  // debug lines; they show only when the GUI's debug lines are on.
  static void DrawBounds(Vector3 center, Vector3 size);
  // The component on a new "UIDebug" object, unless one lives; null
  // without an engine.
  static UIDebug* CreateInstance();
  static UIDebug* Instance();

  void OnEnable() override;
  void OnDisable() override;

 private:
  void Draw() const;
  int mDrawer = 0;
};

}  // namespace skiff::shell
