#include "engine/lua/LuaDefinitions.h"

#include <sstream>

#include "engine/core/TypeRegistry.h"

namespace skiff {
namespace {

std::string Lines(const std::string& text) {
  std::string out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out += "---" + line + "\n";
  return out;
}

void WriteMethod(std::ostringstream& out, const TypeInfo& t, const ScriptMethod& m) {
  if (!m.description.empty()) out << Lines(m.description);
  const ScriptSignature first =
      m.overloads.empty() || !m.overloads[0].signature ? ScriptSignature{} : m.overloads[0].signature();
  for (const auto& [name, type] : first.params) out << "---@param " << name << " " << type << "\n";
  if (!first.result.empty()) out << "---@return " << first.result << "\n";
  for (size_t i = 1; i < m.overloads.size(); ++i)
    if (m.overloads[i].signature) out << "---@overload fun" << m.overloads[i].signature().Text() << "\n";
  out << "function " << t.name << (m.isStatic ? "." : ":") << m.name << "(";
  for (size_t i = 0; i < first.params.size(); ++i) out << (i ? ", " : "") << first.params[i].first;
  out << ") end\n\n";
}

const char* PRELUDE = R"(---@meta
-- The host's script surface, generated from the registered types by
-- skiff-luadefs; do not edit. Add this file to your editor's Lua library
-- path for completion and checks.

---@class Vector2
---@field x number
---@field y number
---@field magnitude number
---@field normalized Vector2
---@operator add(Vector2): Vector2
---@operator sub(Vector2): Vector2
---@operator mul(number): Vector2
---@operator div(number): Vector2
---@operator unm: Vector2
---@overload fun(x: number, y: number): Vector2
Vector2 = {}

---@class Vector3
---@field x number
---@field y number
---@field z number
---@field magnitude number
---@field normalized Vector3
---@operator add(Vector3): Vector3
---@operator sub(Vector3): Vector3
---@operator mul(number): Vector3
---@operator div(number): Vector3
---@operator unm: Vector3
---@overload fun(x: number, y: number, z?: number): Vector3
Vector3 = {}
---@param a Vector3
---@param b Vector3
---@return number
function Vector3.Dot(a, b) end
---@param a Vector3
---@param b Vector3
---@return Vector3
function Vector3.Cross(a, b) end
---@param a Vector3
---@param b Vector3
---@return number
function Vector3.Distance(a, b) end
---@param a Vector3
---@param b Vector3
---@param t number
---@return Vector3
function Vector3.Lerp(a, b, t) end

---@class Vector4
---@field x number
---@field y number
---@field z number
---@field w number
---@overload fun(x: number, y: number, z: number, w: number): Vector4
Vector4 = {}

---@class Color
---@field r number
---@field g number
---@field b number
---@field a number
---@overload fun(r: number, g: number, b: number, a?: number): Color
Color = {}

---@class Rect
---@field x number
---@field y number
---@field width number
---@field height number
---@overload fun(x: number, y: number, width: number, height: number): Rect
Rect = {}

---@class Quaternion
---@field x number
---@field y number
---@field z number
---@field w number
---@operator mul(Quaternion): Quaternion
---@overload fun(x: number, y: number, z: number, w: number): Quaternion
Quaternion = {}
---@param x number
---@param y number
---@param z number
---@return Quaternion
function Quaternion.Euler(x, y, z) end

---@class RectOffset
---@field left integer
---@field right integer
---@field top integer
---@field bottom integer
---@overload fun(left: integer, right: integer, top: integer, bottom: integer): RectOffset
RectOffset = {}

---A cell of a path-finding grid.
---@class Position
---@field X integer
---@field Y integer
---@overload fun(X: integer, Y: integer): Position
Position = {}

---What a destroyed object equals.
---@type Object
null = nil
---Whether a value is nil or a destroyed object.
---@param value any
---@return boolean
function IsNull(value) end
---Runs `fn` as a coroutine that may wait; returns the coroutine.
---@param fn function
---@return thread
function StartCoroutine(fn, ...) end
---Inside a coroutine: resumes it after `seconds` of game time.
---@param seconds number
function WaitForSeconds(seconds) end
---Inside a coroutine: resumes it after the next fixed step.
function WaitForFixedUpdate() end
---Inside a coroutine: resumes it at the end of the frame.
function WaitForEndOfFrame() end
---Inside a coroutine: resumes it next frame.
function Yield() end
---Drops the pending wait of a coroutine, so it never resumes.
---@param co thread
function StopCoroutine(co) end
---Writes an error line to the host's console.
---@param message string
function ReportError(message) end

)";

}  // namespace

std::string LuaDefinitions() {
  std::ostringstream out;
  out << PRELUDE;
  for (const TypeInfo* t : TypeRegistry::Instance().All()) {
    if (t->isEnum) {
      out << "---@enum " << t->name << "\n" << t->name << " = {\n";
      for (const auto& [name, value] : t->enumValues) out << "  " << name << " = " << value << ",\n";
      out << "}\n\n";
      continue;
    }
    if (!t->description.empty()) out << Lines(t->description);
    out << "---@class " << t->name;
    if (t->base) out << " : " << t->base->name;
    out << "\n";
    for (const ScriptProperty& p : t->properties) {
      out << "---@field " << p.name << " " << (p.typeName ? p.typeName() : "any");
      std::string note = p.description;
      if (!p.set) note += note.empty() ? "(read-only)" : " (read-only)";
      if (!note.empty()) out << " " << note;
      out << "\n";
    }
    if (t->scriptNew) out << "---@overload fun(): " << t->name << "\n";
    out << t->name << " = {}\n\n";
    for (const ScriptMethod& m : t->methods) WriteMethod(out, *t, m);
  }
  return out.str();
}

}  // namespace skiff
