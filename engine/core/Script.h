#pragma once
// What a class declares for the scripts, independent of the script engine:
// the value kinds that cross, the argument stack a binding offers to member
// glue, and the handle to a script function the host keeps. engine/lua
// implements ScriptStack and ScriptCallable over the Lua state.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace skiff {

class TypeInfo;

enum class ScriptType : uint8_t {
  None,  // past the last argument
  Nil,
  Boolean,
  Number,
  String,
  Function,
  Table,
  Object,  // a host object (live or destroyed)
  Vector2,
  Vector3,
  Vector4,
  Color,
  Rect,
  Quaternion,
  RectOffset,
  Position,
  Class,  // a registered class's table, as a type argument
  Other,
};

// A host value handed to a script function (arguments) or taken back (its
// first result). Numbers are doubles, as the scripts see them.
using ScriptValue = std::variant<std::monostate, bool, double, std::string, ObjectRef<Object>, Vector2, Vector3,
                                 Vector4, Color, Rect, Quaternion, RectOffset, Position>;

// A script function kept by the host. Calls after the state is gone do
// nothing and report false.
class ScriptCallable {
 public:
  virtual ~ScriptCallable() = default;
  // False on a script error (logged with its traceback) or a gone state.
  virtual bool Call(std::span<const ScriptValue> args, ScriptValue* firstResult) = 0;
  virtual bool alive() const = 0;
  // Whether both hold the same script function (a listener removed by the
  // function that added it).
  virtual bool SameFunction(const ScriptCallable& other) const { return this == &other; }
};

// The arguments of one call from a script (1-based; a method's receiver is
// not among them) and where its results go.
class ScriptStack {
 public:
  virtual ~ScriptStack() = default;
  virtual int Count() const = 0;
  virtual ScriptType TypeAt(int i) const = 0;
  virtual bool IsInteger(int i) const = 0;
  virtual double NumberAt(int i) const = 0;
  virtual bool BooleanAt(int i) const = 0;
  virtual std::string_view StringAt(int i) const = 0;
  // The live host object at i, or null (nil, destroyed, not an object).
  virtual Object* ObjectAt(int i) const = 0;
  // The payload of a value-type argument (a Vector3* for Vector3, ...).
  virtual const void* ValueAt(int i) const = 0;
  // The class whose table is at i.
  virtual const TypeInfo* ClassAt(int i) const = 0;
  virtual std::shared_ptr<ScriptCallable> FunctionAt(int i) const = 0;
  // Table arguments as arrays: their length, and element k (1-based)
  // visited as a one-argument stack.
  virtual int LengthAt(int i) const = 0;
  virtual void ForEachElement(int i, const std::function<void(ScriptStack& element)>& visit) const = 0;

  virtual void PushNil() = 0;
  virtual void PushBoolean(bool v) = 0;
  virtual void PushNumber(double v) = 0;
  virtual void PushString(std::string_view v) = 0;
  virtual void PushObject(Object* v) = 0;
  virtual void PushValue(ScriptType kind, const void* payload) = 0;
  virtual void PushScriptValue(const ScriptValue& v) = 0;
  // The class table of a registered type (nil for none).
  virtual void PushClass(const TypeInfo* type) = 0;
  // An array table of n elements; `pushEach(k)` pushes element k (0-based).
  virtual void PushArray(size_t n, const std::function<void(size_t)>& pushEach) = 0;
};

}  // namespace skiff
