/*
 * Converts single fields to JSON and back, with the converter picked at compile time from the
 * field's type. Each FieldValue specialization pairs a Write, which returns the JSON, with a Read,
 * which returns false when the JSON does not fit the type. Vectors recurse into the converter of
 * their element, so nested vectors work too. Only object references consult the two contexts;
 * vectors just pass them on, and the plain value types ignore them.
 */
#pragma once
// How field values travel to and from template JSON. A reference to an
// object of the same template is written as its path from the template root;
// a reference outside it keeps pointing at the same object by instance id;
// assets are resolved by a hook that the asset layer installs.
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace skiff {

class SceneObject;

struct SerializeContext {
  const SceneObject* root = nullptr;
  // JSON for a reference to `target` (null when target is null).
  nlohmann::json RefTo(const Object* target) const;
};

struct ResolveContext {
  SceneObject* root = nullptr;
  // Resolves {"asset": path, "type": name}; installed by the asset layer.
  static std::function<Object*(const nlohmann::json&)>& AssetResolver();
  Object* Resolve(const nlohmann::json& j) const;
};

// The primary template has no body, so a field whose type has no specialization fails to compile
// instead of being dropped silently. The second parameter exists for the enable_if of the
// specialization below.
template <class T, class = void>
struct FieldValue;

template <class T>
struct FieldValue<T, std::enable_if_t<std::is_arithmetic_v<T> || std::is_enum_v<T>>> {
  static nlohmann::json Write(const T& v, const SerializeContext&) {
    // Enums are stored by number, so renumbering the enumerators changes what existing JSON means.
    if constexpr (std::is_enum_v<T>)
      return static_cast<long long>(v);
    else
      return v;
  }
  static bool Read(const nlohmann::json& j, T& out, const ResolveContext&) {
    // This branch must precede the integral one, because bool counts as an integral type too. Only
    // true and false are accepted here, not 0 or 1.
    if constexpr (std::is_same_v<T, bool>) {
      if (!j.is_boolean()) return false;
      out = j.get<bool>();
    } else if constexpr (std::is_enum_v<T>) {
      if (!j.is_number_integer()) return false;
      out = static_cast<T>(j.get<long long>());
    } else if constexpr (std::is_integral_v<T>) {
      // Out of range is a bad value, not a wrapped one.
      using Limits = std::numeric_limits<T>;
      // Unsigned has to be tested first: is_number_integer is also true for unsigned numbers, and
      // one past the int64 range would turn negative in the next branch. For a uint8_t field, 300
      // is above 255 and is refused here.
      if (j.is_number_unsigned()) {
        if (j.get<uint64_t>() > static_cast<uint64_t>(Limits::max())) return false;
      } else if (j.is_number_integer()) {
        const int64_t v = j.get<int64_t>();
        // Splitting by sign keeps the comparisons free of mixed signedness. For uint8_t, -1 fails
        // because the type is unsigned; for int8_t, -129 fails against -128.
        if (v < 0 ? (!Limits::is_signed || v < static_cast<int64_t>(Limits::min()))
                  : static_cast<uint64_t>(v) > static_cast<uint64_t>(Limits::max()))
          return false;
      } else if (j.is_number_float()) {
        const double v = j.get<double>();
        // The conversion below cuts off the fraction, so the bounds reach almost one past each
        // limit: for uint8_t, 255.9 gives 255 and -0.5 gives 0, while 256.0 is refused. The
        // negated form also refuses NaN, for which both comparisons are false.
        if (!(v > static_cast<double>(Limits::min()) - 1 && v < static_cast<double>(Limits::max()) + 1)) return false;
      } else {
        return false;
      }
      out = j.get<T>();
    } else {
      if (!j.is_number()) return false;
      out = j.get<T>();
    }
    return true;
  }
};

template <>
struct FieldValue<std::string> {
  static nlohmann::json Write(const std::string& v, const SerializeContext&) { return v; }
  static bool Read(const nlohmann::json& j, std::string& out, const ResolveContext&) {
    if (!j.is_string()) return false;
    out = j.get<std::string>();
    return true;
  }
};

// Math types are arrays of their components.
namespace detail {
// Needs exactly N numbers. On failure `out` may already hold some of them, so callers pass a
// scratch array and copy it only after success.
template <size_t N>
bool ReadFloats(const nlohmann::json& j, float (&out)[N]) {
  if (!j.is_array() || j.size() != N) return false;
  for (size_t i = 0; i < N; ++i) {
    if (!j[i].is_number()) return false;
    out[i] = j[i].get<float>();
  }
  return true;
}
}  // namespace detail

// Type must be exactly N public floats and nothing else: Write unpacks them in declaration order,
// and Read stores them through a float pointer in that same order. The trailing names are only
// labels for the unpacked components, and there must be N of them. Color{1, 0.5, 0, 1} becomes [1,
// 0.5, 0, 1].
#define SKIFF_FLOAT_FIELD_VALUE(Type, N, ...)                                     \
  template <>                                                                     \
  struct FieldValue<Type> {                                                       \
    static nlohmann::json Write(const Type& v, const SerializeContext&) {         \
      auto [__VA_ARGS__] = v;                                                     \
      return nlohmann::json::array({__VA_ARGS__});                                \
    }                                                                             \
    static bool Read(const nlohmann::json& j, Type& out, const ResolveContext&) { \
      float f[N];                                                                 \
      if (!detail::ReadFloats(j, f)) return false;                                \
      out = Type{};                                                               \
      float* dst = reinterpret_cast<float*>(&out);                                \
      for (int i = 0; i < N; ++i) dst[i] = f[i];                                  \
      return true;                                                                \
    }                                                                             \
  };
SKIFF_FLOAT_FIELD_VALUE(Vector2, 2, a, b)
SKIFF_FLOAT_FIELD_VALUE(Vector3, 3, a, b, c)
SKIFF_FLOAT_FIELD_VALUE(Vector4, 4, a, b, c, d)
SKIFF_FLOAT_FIELD_VALUE(Color, 4, a, b, c, d)
SKIFF_FLOAT_FIELD_VALUE(Rect, 4, a, b, c, d)
SKIFF_FLOAT_FIELD_VALUE(Quaternion, 4, a, b, c, d)
#undef SKIFF_FLOAT_FIELD_VALUE

template <>
struct FieldValue<RectOffset> {
  static nlohmann::json Write(const RectOffset& v, const SerializeContext&) {
    return nlohmann::json::array({v.left, v.right, v.top, v.bottom});
  }
  static bool Read(const nlohmann::json& j, RectOffset& out, const ResolveContext&) {
    if (!j.is_array() || j.size() != 4) return false;
    // All four elements are checked before `out` is assigned, so a bad one leaves it as it was.
    for (const auto& e : j)
      if (!e.is_number_integer()) return false;
    out = {j[0].get<int>(), j[1].get<int>(), j[2].get<int>(), j[3].get<int>()};
    return true;
  }
};

template <>
struct FieldValue<Position> {
  static nlohmann::json Write(const Position& v, const SerializeContext&) { return nlohmann::json::array({v.X, v.Y}); }
  static bool Read(const nlohmann::json& j, Position& out, const ResolveContext&) {
    if (!j.is_array() || j.size() != 2) return false;
    // Kept in 64 bits so the range test sees the number before it is narrowed: -3000000000 is
    // refused, not wrapped into int32.
    int64_t v[2];
    for (size_t i = 0; i < 2; ++i) {
      if (!j[i].is_number_integer()) return false;
      // Unsigned numbers past int64 read as negative: take them as they are.
      if (j[i].is_number_unsigned() && j[i].get<uint64_t>() > uint64_t(INT32_MAX)) return false;
      v[i] = j[i].get<int64_t>();
      if (v[i] < INT32_MIN || v[i] > INT32_MAX) return false;
    }
    out = {static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1])};
    return true;
  }
};

template <class T>
struct FieldValue<ObjectRef<T>> {
  static nlohmann::json Write(const ObjectRef<T>& v, const SerializeContext& c) { return c.RefTo(v.get()); }
  static bool Read(const nlohmann::json& j, ObjectRef<T>& out, const ResolveContext& c) {
    // Null is a valid value that clears the reference. JSON that resolves to nothing also clears
    // it but returns false, while an object of the wrong type returns false and leaves `out`
    // unchanged.
    if (j.is_null()) {
      out.reset();
      return true;
    }
    Object* o = c.Resolve(j);
    T* t = dynamic_cast<T*>(o);
    if (o && !t) return false;
    out = ObjectRef<T>(t);
    return t != nullptr;
  }
};

template <class T>
struct FieldValue<std::vector<T>> {
  static nlohmann::json Write(const std::vector<T>& v, const SerializeContext& c) {
    nlohmann::json a = nlohmann::json::array();
    for (const auto& e : v) a.push_back(FieldValue<T>::Write(e, c));
    return a;
  }
  static bool Read(const nlohmann::json& j, std::vector<T>& out, const ResolveContext& c) {
    if (!j.is_array()) return false;
    // Elements are read into a temporary, so one bad element rejects the whole list and `out`
    // keeps its old contents. For a list of references, one that cannot be resolved is enough.
    std::vector<T> tmp(j.size());
    for (size_t i = 0; i < j.size(); ++i)
      if (!FieldValue<T>::Read(j[i], tmp[i], c)) return false;
    out = std::move(tmp);
    return true;
  }
};

// Callbacks are set by code and scripts, never by templates.
template <class R, class... A>
struct FieldValue<std::function<R(A...)>> {
  static nlohmann::json Write(const std::function<R(A...)>&, const SerializeContext&) { return nullptr; }
  static bool Read(const nlohmann::json& j, std::function<R(A...)>& out, const ResolveContext&) {
    // The callback is cleared whatever the JSON holds, but only null, which is what Write
    // produces, counts as a good value.
    out = nullptr;
    return j.is_null();
  }
};

}  // namespace skiff
