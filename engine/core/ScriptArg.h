#pragma once
// How one C++ type crosses to and from the scripts: whether an argument
// fits it (overloads are told apart by this), how it is read, how a result
// is pushed, and its name in the script definitions file.
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Script.h"
#include "engine/core/TypeInfo.h"

namespace skiff {

// Unsupported types are simply not script-visible (a field of such a type
// still serves templates).
template <class T, class = void>
struct ScriptArg {
  static constexpr bool supported = false;
};
struct ScriptArgSupported {
  static constexpr bool supported = true;
};

namespace detail {
template <class R, class... A>
ScriptSignature Signature();

template <class T>
constexpr ScriptType ValueKindOf() {
  if constexpr (std::is_same_v<T, Vector2>)
    return ScriptType::Vector2;
  else if constexpr (std::is_same_v<T, Vector3>)
    return ScriptType::Vector3;
  else if constexpr (std::is_same_v<T, Vector4>)
    return ScriptType::Vector4;
  else if constexpr (std::is_same_v<T, Color>)
    return ScriptType::Color;
  else if constexpr (std::is_same_v<T, Rect>)
    return ScriptType::Rect;
  else if constexpr (std::is_same_v<T, Quaternion>)
    return ScriptType::Quaternion;
  else if constexpr (std::is_same_v<T, RectOffset>)
    return ScriptType::RectOffset;
  else if constexpr (std::is_same_v<T, Position>)
    return ScriptType::Position;
  else
    return ScriptType::None;
}
template <class T>
constexpr bool IsValueType = ValueKindOf<T>() != ScriptType::None;

// Whether `v` converts to the integer (or enum) type T: NaN, infinities and
// numbers past T's range do not.
template <class T>
bool IntegerFits(double v) {
  using I = typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>::type;
  return v >= static_cast<double>(std::numeric_limits<I>::min()) &&
         v < static_cast<double>(std::numeric_limits<I>::max()) + 1.0;
}

// A script number as the integer (or enum) type T; throws for one that does
// not fit, which the binding raises as "Class.member: number out of range".
template <class T>
T ToInteger(double v) {
  using I = typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>::type;
  if (!IntegerFits<T>(v)) throw std::range_error("number out of range");
  return static_cast<T>(static_cast<I>(v));
}

template <class T>
std::string ClassNameOf() {
  if constexpr (requires { T::StaticType(); }) {
    const TypeInfo* t = T::StaticType();
    return t ? t->name : "Object";
  } else {
    return "Object";
  }
}
}  // namespace detail

template <>
struct ScriptArg<bool> : ScriptArgSupported {
  static bool Fits(const ScriptStack& s, int i) { return s.TypeAt(i) == ScriptType::Boolean; }
  static bool Get(const ScriptStack& s, int i) { return s.BooleanAt(i); }
  static void Push(ScriptStack& s, bool v) { s.PushBoolean(v); }
  static std::string Name() { return "boolean"; }
};

// Integers take integral numbers only, so f(int) and f(float) overloads
// tell 2 from 2.5; a whole number the type cannot hold (and NaN or an
// infinity) fits but raises "number out of range".
template <class T>
struct ScriptArg<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> : ScriptArgSupported {
  static bool Fits(const ScriptStack& s, int i) {
    if (s.TypeAt(i) != ScriptType::Number) return false;
    if constexpr (std::is_integral_v<T>) return s.IsInteger(i);
    return true;
  }
  static T Get(const ScriptStack& s, int i) {
    if constexpr (std::is_integral_v<T>)
      return detail::ToInteger<T>(s.NumberAt(i));
    else
      return static_cast<T>(s.NumberAt(i));
  }
  static void Push(ScriptStack& s, T v) { s.PushNumber(static_cast<double>(v)); }
  static std::string Name() { return std::is_integral_v<T> ? "integer" : "number"; }
};

template <class T>
struct ScriptArg<T, std::enable_if_t<std::is_enum_v<T>>> : ScriptArgSupported {
  static bool Fits(const ScriptStack& s, int i) { return s.TypeAt(i) == ScriptType::Number && s.IsInteger(i); }
  static T Get(const ScriptStack& s, int i) { return detail::ToInteger<T>(s.NumberAt(i)); }
  static void Push(ScriptStack& s, T v) { s.PushNumber(static_cast<double>(static_cast<long long>(v))); }
  static std::string Name() { return "integer"; }
};

template <>
struct ScriptArg<std::string> : ScriptArgSupported {
  static bool Fits(const ScriptStack& s, int i) { return s.TypeAt(i) == ScriptType::String; }
  static std::string Get(const ScriptStack& s, int i) { return std::string(s.StringAt(i)); }
  static void Push(ScriptStack& s, const std::string& v) { s.PushString(v); }
  static std::string Name() { return "string"; }
};

template <>
struct ScriptArg<std::string_view> : ScriptArg<std::string> {
  static std::string_view Get(const ScriptStack& s, int i) { return s.StringAt(i); }
  static void Push(ScriptStack& s, std::string_view v) { s.PushString(v); }
};

template <class T>
struct ScriptArg<T, std::enable_if_t<detail::IsValueType<T>>> : ScriptArgSupported {
  static bool Fits(const ScriptStack& s, int i) { return s.TypeAt(i) == detail::ValueKindOf<T>(); }
  static T Get(const ScriptStack& s, int i) { return *static_cast<const T*>(s.ValueAt(i)); }
  static void Push(ScriptStack& s, const T& v) { s.PushValue(detail::ValueKindOf<T>(), &v); }
  static std::string Name() {
    constexpr ScriptType k = detail::ValueKindOf<T>();
    if constexpr (k == ScriptType::Vector2)
      return "Vector2";
    else if constexpr (k == ScriptType::Vector3)
      return "Vector3";
    else if constexpr (k == ScriptType::Vector4)
      return "Vector4";
    else if constexpr (k == ScriptType::Color)
      return "Color";
    else if constexpr (k == ScriptType::Rect)
      return "Rect";
    else if constexpr (k == ScriptType::Quaternion)
      return "Quaternion";
    else if constexpr (k == ScriptType::Position)
      return "Position";
    else
      return "RectOffset";
  }
};

// Host objects: nil or a live object of the class (or a subclass). A
// destroyed object passed in reads as nil.
template <class T>
struct ScriptArg<T*, std::enable_if_t<std::is_base_of_v<Object, T>>> : ScriptArgSupported {
  static bool Fits(const ScriptStack& s, int i) {
    const ScriptType t = s.TypeAt(i);
    if (t == ScriptType::Nil) return true;
    if (t != ScriptType::Object) return false;
    Object* o = s.ObjectAt(i);
    return !o || dynamic_cast<T*>(o) != nullptr;
  }
  static T* Get(const ScriptStack& s, int i) { return dynamic_cast<T*>(s.ObjectAt(i)); }
  static void Push(ScriptStack& s, T* v) { s.PushObject(v); }
  static std::string Name() { return detail::ClassNameOf<T>(); }
};

template <class T>
struct ScriptArg<ObjectRef<T>> : ScriptArgSupported {
  static bool Fits(const ScriptStack& s, int i) { return ScriptArg<T*>::Fits(s, i); }
  static ObjectRef<T> Get(const ScriptStack& s, int i) { return ObjectRef<T>(ScriptArg<T*>::Get(s, i)); }
  static void Push(ScriptStack& s, const ObjectRef<T>& v) { s.PushObject(v.get()); }
  static std::string Name() { return detail::ClassNameOf<T>(); }
};

// A registered class's table stands for its type (GetComponent(Image)).
template <>
struct ScriptArg<const TypeInfo*> : ScriptArgSupported {
  static bool Fits(const ScriptStack& s, int i) { return s.TypeAt(i) == ScriptType::Class; }
  static const TypeInfo* Get(const ScriptStack& s, int i) { return s.ClassAt(i); }
  static void Push(ScriptStack& s, const TypeInfo* t) { s.PushClass(t); }
  static std::string Name() { return "table"; }
};

// Arrays as tables; pushed results are tables too.
template <class T>
struct ScriptArg<std::vector<T>> {
  static constexpr bool supported = ScriptArg<T>::supported;
  static bool Fits(const ScriptStack& s, int i) {
    if (s.TypeAt(i) != ScriptType::Table) return false;
    bool all = true;
    s.ForEachElement(i, [&](ScriptStack& e) { all = all && ScriptArg<T>::Fits(e, 1); });
    return all;
  }
  static std::vector<T> Get(const ScriptStack& s, int i) {
    std::vector<T> out;
    s.ForEachElement(i, [&](ScriptStack& e) { out.push_back(ScriptArg<T>::Get(e, 1)); });
    return out;
  }
  static void Push(ScriptStack& s, const std::vector<T>& v) {
    s.PushArray(v.size(), [&](size_t k) { ScriptArg<T>::Push(s, v[k]); });
  }
  static std::string Name() { return ScriptArg<T>::Name() + "[]"; }
};

namespace detail {
template <class R>
R FromScriptValue(const ScriptValue& v) {
  if constexpr (std::is_void_v<R>) {
    return;
  } else if constexpr (std::is_same_v<R, bool>) {
    const bool* b = std::get_if<bool>(&v);
    return b && *b;
  } else if constexpr (std::is_integral_v<R> || std::is_enum_v<R>) {
    const double* d = std::get_if<double>(&v);
    return d && IntegerFits<R>(*d) ? ToInteger<R>(*d) : R{};
  } else if constexpr (std::is_arithmetic_v<R>) {
    const double* d = std::get_if<double>(&v);
    return d ? static_cast<R>(*d) : R{};
  } else if constexpr (std::is_same_v<R, std::string>) {
    const std::string* str = std::get_if<std::string>(&v);
    return str ? *str : std::string();
  } else if constexpr (std::is_pointer_v<R>) {
    const ObjectRef<Object>* o = std::get_if<ObjectRef<Object>>(&v);
    return o ? dynamic_cast<R>(o->get()) : nullptr;
  } else {
    const R* r = std::get_if<R>(&v);
    return r ? *r : R{};
  }
}

template <class A>
ScriptValue ToScriptValue(const A& a) {
  using D = std::decay_t<A>;
  if constexpr (std::is_same_v<D, bool>)
    return a;
  else if constexpr (std::is_enum_v<D>)
    return static_cast<double>(static_cast<long long>(a));
  else if constexpr (std::is_arithmetic_v<D>)
    return static_cast<double>(a);
  else if constexpr (std::is_convertible_v<D, std::string_view>)
    return std::string(std::string_view(a));
  else if constexpr (std::is_pointer_v<D>)
    return ObjectRef<Object>(static_cast<Object*>(a));
  else if constexpr (requires { a.get(); })
    return ObjectRef<Object>(static_cast<Object*>(a.get()));
  else
    return a;
}
}  // namespace detail

// Typed callbacks: a script function becomes a std::function of the
// declared shape; the host calls it like any callback.
template <class R, class... A>
struct ScriptArg<std::function<R(A...)>> : ScriptArgSupported {
  static bool Fits(const ScriptStack& s, int i) {
    const ScriptType t = s.TypeAt(i);
    return t == ScriptType::Function || t == ScriptType::Nil;
  }
  static std::function<R(A...)> Get(const ScriptStack& s, int i) {
    std::shared_ptr<ScriptCallable> fn = s.FunctionAt(i);
    if (!fn) return {};
    return [fn](A... args) -> R {
      const ScriptValue values[] = {ScriptValue(), detail::ToScriptValue(args)...};
      ScriptValue result;
      fn->Call(std::span<const ScriptValue>(values + 1, sizeof...(A)), std::is_void_v<R> ? nullptr : &result);
      return detail::FromScriptValue<R>(result);
    };
  }
  static void Push(ScriptStack& s, const std::function<R(A...)>&) { s.PushNil(); }
  static std::string Name() { return "fun" + detail::Signature<R, A...>().Text(); }
};

template <class T>
using ScriptArgOf = ScriptArg<std::remove_cvref_t<T>>;

namespace detail {
// The parameters a1, a2, ... and the result of a member taking A... and
// returning R.
template <class R, class... A>
ScriptSignature Signature() {
  ScriptSignature out;
  (out.params.emplace_back("a" + std::to_string(out.params.size() + 1), ScriptArgOf<A>::Name()), ...);
  if constexpr (!std::is_void_v<R>) out.result = ScriptArgOf<R>::Name();
  return out;
}
}  // namespace detail

}  // namespace skiff
