/*
 * Keeps a bounded list of log lines in one state shared by the whole process and shows it through
 * a component made on demand. Both Log forms end in AddLines, which stores the lines and then sees
 * to it that the component exists. While enabled, the component has a drawer registered with the
 * GUI system, and each draw works on a copy of the lines.
 */
#include "shell/util/UIDebug.h"

#include <deque>
#include <mutex>

#include "engine/core/SceneObject.h"
#include "engine/gui/GuiSystem.h"

namespace skiff::shell {
namespace {
struct State {
  std::mutex mutex;  // the lines may be read while another thread logs
  std::deque<std::string> lines;
  ObjectRef<UIDebug> instance;
};
State& state() {
  static State s;
  return s;
}

void AddLines(const std::vector<std::string>& lines) {
  State& s = state();
  {
    // The lock ends with this block, before CreateInstance: the mutex is not recursive, so logging
    // during the component's creation would otherwise deadlock.
    std::lock_guard lock(s.mutex);
    for (const std::string& line : lines) {
      // Dropping the oldest line first keeps the count at MAX_LINES or below.
      if (s.lines.size() >= UIDebug::MAX_LINES) s.lines.pop_front();
      s.lines.push_back(line);
    }
  }
  UIDebug::CreateInstance();
}
}  // namespace

SKIFF_DEFINE_TYPE(UIDebug, Behaviour::StaticType()) {
  t.describe("The on-screen debug log: the most recent lines handed to it.");
  t.hideFromScripts();
}

void UIDebug::Log(std::string_view text) {
  if (text.empty()) return;
  std::vector<std::string> lines;
  size_t start = 0;
  // "a\nb" becomes two lines; "a\n" becomes "a" and an empty line.
  while (true) {
    const size_t lf = text.find('\n', start);
    lines.emplace_back(text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start));
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  AddLines(lines);
}

void UIDebug::Log(const std::vector<std::string>& objs) {
  std::string line;
  // {"x", "y"} gives the single line "x, y". Line feeds inside an item are not split, and an empty
  // list logs an empty line.
  for (size_t i = 0; i < objs.size(); ++i) line += (i ? ", " : "") + objs[i];
  AddLines({line});
}

std::vector<std::string> UIDebug::Lines() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  return {s.lines.begin(), s.lines.end()};
}

void UIDebug::Clear() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.lines.clear();
}

UIDebug* UIDebug::Instance() { return state().instance.get(); }

UIDebug* UIDebug::CreateInstance() {
  State& s = state();
  if (UIDebug* live = s.instance.get()) return live;
  // Without an engine the lines are still kept; the first log call after one exists creates the
  // component that shows them.
  if (!Engine::Instance()) return nullptr;
  UIDebug* made = SceneObject::Create("UIDebug")->AddComponent<UIDebug>();
  s.instance = ObjectRef<UIDebug>(made);
  return made;
}

void UIDebug::DrawBounds(Vector3 center, Vector3 size) {
  Engine* e = Engine::Instance();
  if (!e) return;
  GuiSystem& gui = e->System<GuiSystem>();
  // The outline is flat, at the center's z, and size.z plays no part. Center x 10 with size x 4
  // spans 8 to 12.
  const float x0 = center.x - size.x / 2, x1 = center.x + size.x / 2;
  const float y0 = center.y - size.y / 2, y1 = center.y + size.y / 2, z = center.z;
  const Color red{1, 0, 0, 1};
  gui.DrawLine({x0, y0, z}, {x1, y0, z}, red);
  gui.DrawLine({x0, y0, z}, {x0, y1, z}, red);
  gui.DrawLine({x1, y0, z}, {x1, y1, z}, red);
  gui.DrawLine({x0, y1, z}, {x1, y1, z}, red);
}

void UIDebug::OnEnable() {
  mDrawer = Engine::Instance()->System<GuiSystem>().AddDrawer([this] { Draw(); });
}

// The drawer captures this object, so it must not outlive the enabled state. An id of 0 means none
// is registered.
void UIDebug::OnDisable() {
  if (mDrawer) Engine::Instance()->System<GuiSystem>().RemoveDrawer(mDrawer);
  mDrawer = 0;
}

void UIDebug::Draw() const {
  GuiSystem& gui = Engine::Instance()->System<GuiSystem>();
  const Color red{1, 0, 0, 1};
  Rect r{5, 5, 1000, 22};
  for (const std::string& line : Lines()) {
    // Each line is drawn twice, the second time one unit up and left, which thickens the text.
    // From y 5 the copy goes to 4 and the next line to 22, a net step of 17, while x returns to 5.
    gui.Label(r, line, red);
    r.x -= 1;
    r.y -= 1;
    gui.Label(r, line, red);
    r.x += 1;
    r.y += 18;
  }
}

}  // namespace skiff::shell
