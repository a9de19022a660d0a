#pragma once
// Reflection shared by templates and the script binding: every registered
// type is known by its simple name, with its base, a factory, its fields
// and its script members. A class declares all of it once, in the block
// after SKIFF_DEFINE_TYPE in its source.
#include <cassert>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/ScriptArg.h"
#include "engine/core/TypeInfo.h"

namespace skiff {

namespace detail {
// Where a member's arguments come from: the script stack, or numbers the
// binding has read already.
struct StackArgs {
  ScriptStack& s;
  template <class A>
  decltype(auto) Get(int i) const {
    return ScriptArgOf<A>::Get(s, i + 1);
  }
};
struct NumberArgs {
  const double* v;
  template <class A>
  std::remove_cvref_t<A> Get(int i) const {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_integral_v<D> || std::is_enum_v<D>)
      return ToInteger<D>(v[i]);  // range-checked
    else
      return static_cast<D>(v[i]);
  }
};

// fn(the arguments A... taken from `src`).
template <class... A, class Src, class F>
decltype(auto) Apply(const Src& src, F&& fn) {
  return [&]<size_t... I>(std::index_sequence<I...>)->decltype(auto) {
    return fn(src.template Get<A>(static_cast<int>(I))...);
  }
  (std::index_sequence_for<A...>{});
}

template <class T>
constexpr bool IsNumber = (std::is_arithmetic_v<std::remove_cvref_t<T>> &&
                           !std::is_same_v<std::remove_cvref_t<T>, bool>) ||
                          std::is_enum_v<std::remove_cvref_t<T>>;

template <class R, class... A>
constexpr bool NumbersOnly() {
  return sizeof...(A) <= 8 && (std::is_void_v<R> || IsNumber<R>)&&(IsNumber<A> && ...);
}

template <class... A>
constexpr uint32_t IntegerMask() {
  uint32_t mask = 0;
  int i = 0;
  ((mask |= (std::is_integral_v<std::remove_cvref_t<A>> || std::is_enum_v<std::remove_cvref_t<A>>) ? 1u << i : 0u, ++i),
   ...);
  return mask;
}

template <class... A, size_t... I>
bool ArgsFit(const ScriptStack& s, std::index_sequence<I...>) {
  return s.Count() == static_cast<int>(sizeof...(A)) && (ScriptArgOf<A>::Fits(s, static_cast<int>(I) + 1) && ...);
}

template <class R, class... A>
constexpr bool AllSupported() {
  return (std::is_void_v<R> || ScriptArgOf<R>::supported) && (ScriptArgOf<A>::supported && ...);
}

template <class... A>
bool FitsArgs(const ScriptStack& s) {
  return ArgsFit<A...>(s, std::index_sequence_for<A...>{});
}

// `callee` (a function or member pointer) is stored in the overload; Invoke,
// a captureless generic lambda, calls it with the target and an argument
// source.
template <class R, class... A, class Callee, class Invoke>
ScriptOverload MakeOverload(Callee callee, Invoke) {
  static_assert(AllSupported<R, A...>(), "a script member takes or returns a type scripts cannot hold");
  static_assert(std::is_trivially_copyable_v<Callee> && sizeof(Callee) <= sizeof(ScriptOverload::callee));
  ScriptOverload o;
  o.arity = static_cast<int>(sizeof...(A));
  o.fits = &FitsArgs<A...>;
  std::memcpy(o.callee, &callee, sizeof callee);
  o.invoke = [](const ScriptOverload& self, Object* target, ScriptStack& s) -> int {
    Callee c;
    std::memcpy(&c, self.callee, sizeof c);
    if constexpr (std::is_void_v<R>) {
      Invoke{}(c, target, StackArgs{s});
      return 0;
    } else {
      ScriptArgOf<R>::Push(s, Invoke{}(c, target, StackArgs{s}));
      return 1;
    }
  };
  if constexpr (NumbersOnly<R, A...>()) {
    o.numeric = [](const ScriptOverload& self, Object* target, const double* args) -> double {
      Callee c;
      std::memcpy(&c, self.callee, sizeof c);
      if constexpr (std::is_void_v<R>) {
        Invoke{}(c, target, NumberArgs{args});
        return 0;
      } else if constexpr (std::is_enum_v<R>) {
        return static_cast<double>(static_cast<long long>(Invoke{}(c, target, NumberArgs{args})));
      } else {
        return static_cast<double>(Invoke{}(c, target, NumberArgs{args}));
      }
    };
    o.integerMask = IntegerMask<A...>();
    o.returnsNumber = !std::is_void_v<R>;
  }
  o.signature = &Signature<R, A...>;
  return o;
}
}  // namespace detail

// Builds the declaration of class T: fields by member pointer, properties by
// getter and setter (both seen by templates and scripts), and the members
// only scripts see: methods with overloads, static functions, constants.
template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : mInfo(info) {}

  template <class V>
  TypeBuilder& field(std::string name, V T::*member, std::string description = {}) {
    templateField(name, member, description);
    if constexpr (ScriptArgOf<V>::supported) {
      ScriptProperty p = Property<V>(std::move(name), std::move(description));
      p.get = [member](const Object* o, ScriptStack& s) { ScriptArgOf<V>::Push(s, static_cast<const T*>(o)->*member); };
      p.set = [member](Object* o, const ScriptStack& s, int i) {
        if (!ScriptArgOf<V>::Fits(s, i)) return false;
        static_cast<T*>(o)->*member = ScriptArgOf<V>::Get(s, i);
        return true;
      };
      mInfo.properties.push_back(std::move(p));
    }
    return *this;
  }

  // A field templates set and scripts do not see (content settings such as
  // a layout's cell sizes).
  template <class V>
  TypeBuilder& templateField(std::string name, V T::*member, std::string description = {}) {
    FieldInfo f;
    f.name = name;
    f.description = description;
    f.read = [member](const Object& o, const SerializeContext& c) {
      return FieldValue<V>::Write(static_cast<const T&>(o).*member, c);
    };
    f.write = [member](Object& o, const nlohmann::json& j, const ResolveContext& c) {
      return FieldValue<V>::Read(j, static_cast<T&>(o).*member, c);
    };
    mInfo.fields.push_back(std::move(f));
    return *this;
  }

  template <class G, class S>
  TypeBuilder& property(std::string name, G getter, S setter, std::string description = {}) {
    using V = std::decay_t<std::invoke_result_t<G, const T&>>;
    FieldInfo f;
    f.name = name;
    f.description = description;
    f.read = [getter](const Object& o, const SerializeContext& c) {
      return FieldValue<V>::Write(std::invoke(getter, static_cast<const T&>(o)), c);
    };
    f.write = [setter](Object& o, const nlohmann::json& j, const ResolveContext& c) {
      V v{};
      if (!FieldValue<V>::Read(j, v, c)) return false;
      std::invoke(setter, static_cast<T&>(o), v);
      return true;
    };
    mInfo.fields.push_back(std::move(f));
    if constexpr (ScriptArgOf<V>::supported) readWrite(std::move(name), getter, setter, std::move(description));
    return *this;
  }

  // A script-only property with a getter alone: read-only to scripts.
  template <class G>
  TypeBuilder& readOnly(std::string name, G getter, std::string description = {}) {
    using V = std::decay_t<std::invoke_result_t<G, const T&>>;
    ScriptProperty p = Property<V>(std::move(name), std::move(description));
    p.get = [getter](const Object* o, ScriptStack& s) {
      ScriptArgOf<V>::Push(s, std::invoke(getter, *static_cast<const T*>(o)));
    };
    mInfo.properties.push_back(std::move(p));
    return *this;
  }

  // A script-only property with a getter and a setter: read-write to
  // scripts, unseen by templates (world position, parent, ...).
  template <class G, class S>
  TypeBuilder& readWrite(std::string name, G getter, S setter, std::string description = {}) {
    using V = std::decay_t<std::invoke_result_t<G, const T&>>;
    readOnly(std::move(name), getter, std::move(description));
    mInfo.properties.back().set = [setter](Object* o, const ScriptStack& s, int i) {
      if (!ScriptArgOf<V>::Fits(s, i)) return false;
      std::invoke(setter, *static_cast<T*>(o), ScriptArgOf<V>::Get(s, i));
      return true;
    };
    return *this;
  }

  // Methods by member pointer; a second declaration of a name adds an
  // overload. Adapters are plain functions taking T& first.
  template <class R, class... A>
  TypeBuilder& method(const std::string& name, R (T::*fn)(A...), std::string description = {}) {
    return AddMethod<R, A...>(
        name, std::move(description), fn, [](R (T::*f)(A...), Object* self, const auto& args) -> R {
          return detail::Apply<A...>(
              args, [&](auto&&... a) -> R { return (static_cast<T*>(self)->*f)(std::forward<decltype(a)>(a)...); });
        });
  }
  template <class R, class... A>
  TypeBuilder& method(const std::string& name, R (T::*fn)(A...) const, std::string description = {}) {
    return AddMethod<R, A...>(name, std::move(description), fn,
                              [](R (T::*f)(A...) const, Object* self, const auto& args) -> R {
                                return detail::Apply<A...>(args, [&](auto&&... a) -> R {
                                  return (static_cast<const T*>(self)->*f)(std::forward<decltype(a)>(a)...);
                                });
                              });
  }
  template <class R, class... A>
  TypeBuilder& method(const std::string& name, R (*fn)(T&, A...), std::string description = {}) {
    return AddMethod<R, A...>(
        name, std::move(description), fn, [](R (*f)(T&, A...), Object* self, const auto& args) -> R {
          return detail::Apply<A...>(
              args, [&](auto&&... a) -> R { return f(*static_cast<T*>(self), std::forward<decltype(a)>(a)...); });
        });
  }

  // Functions of the class table (Class.Name(...), no receiver).
  template <class R, class... A>
  TypeBuilder& staticMethod(const std::string& name, R (*fn)(A...), std::string description = {}) {
    ScriptMethod& m = mInfo.Method(name, true);
    if (m.description.empty()) m.description = std::move(description);
    m.overloads.push_back(detail::MakeOverload<R, A...>(fn, [](R (*f)(A...), Object*, const auto& args) -> R {
      return detail::Apply<A...>(args, [&](auto&&... a) -> R { return f(std::forward<decltype(a)>(a)...); });
    }));
    mLast = &m;
    return *this;
  }

  // Names the parameters of the method or static function declared just
  // before, in order, for the definitions file:
  //   t.method("AddEventListener", &Armature::AddEventListener, "...").params("type", "listener");
  // A declaration without names shows a1, a2...
  template <class... N>
  TypeBuilder& params(const N&... names) {
    static_assert((std::is_convertible_v<const N&, std::string> && ...));
    if (!mLast || mLast->overloads.empty()) return *this;
    ScriptOverload& o = mLast->overloads.back();
    std::vector<std::string> given{std::string(names)...};
    assert(given.size() == static_cast<size_t>(o.arity) && "params() names every parameter, in order");
    o.signature = [typed = std::move(o.signature), given = std::move(given)] {
      ScriptSignature s = typed();
      for (size_t i = 0; i < s.params.size() && i < given.size(); ++i) s.params[i].first = given[i];
      return s;
    };
    return *this;
  }

  // A value of the class table that scripts cannot change.
  template <class V>
  TypeBuilder& constant(std::string name, V value, std::string description = {}) {
    using D = std::decay_t<V>;
    ScriptProperty p = Property<D>(std::move(name), std::move(description));
    p.isStatic = true;
    p.get = [value = D(value)](const Object*, ScriptStack& s) { ScriptArgOf<D>::Push(s, value); };
    mInfo.properties.push_back(std::move(p));
    return *this;
  }

  // A static variable of the class table, read-write.
  template <class V>
  TypeBuilder& staticField(std::string name, V* variable, std::string description = {}) {
    ScriptProperty p = Property<V>(std::move(name), std::move(description));
    p.isStatic = true;
    p.get = [variable](const Object*, ScriptStack& s) { ScriptArgOf<V>::Push(s, *variable); };
    p.set = [variable](Object*, const ScriptStack& s, int i) {
      if (!ScriptArgOf<V>::Fits(s, i)) return false;
      *variable = ScriptArgOf<V>::Get(s, i);
      return true;
    };
    mInfo.properties.push_back(std::move(p));
    return *this;
  }

  // A static property: a getter and an optional setter (null: read-only).
  template <class V>
  TypeBuilder& staticProperty(std::string name, V (*getter)(), std::type_identity_t<void (*)(V)> setter = nullptr,
                              std::string description = {}) {
    using D = std::decay_t<V>;
    ScriptProperty p = Property<D>(std::move(name), std::move(description));
    p.isStatic = true;
    p.get = [getter](const Object*, ScriptStack& s) { ScriptArgOf<D>::Push(s, getter()); };
    if (setter)
      p.set = [setter](Object*, const ScriptStack& s, int i) {
        if (!ScriptArgOf<D>::Fits(s, i)) return false;
        setter(ScriptArgOf<D>::Get(s, i));
        return true;
      };
    mInfo.properties.push_back(std::move(p));
    return *this;
  }

  TypeBuilder& describe(std::string description) {
    mInfo.description = std::move(description);
    return *this;
  }

  // Keeps the type out of the script surface (it stays registered for
  // templates and lookups by name).
  TypeBuilder& hideFromScripts() {
    mInfo.scriptHidden = true;
    return *this;
  }

  // Lets the scripts create instances by calling the class table, T();
  // for plain objects no scene owns (the script's value owns them).
  TypeBuilder& scriptConstructible() {
    static_assert(!std::is_base_of_v<Component, T> && std::is_default_constructible_v<T>);
    mInfo.scriptNew = [] { return std::unique_ptr<Object>(new T()); };
    return *this;
  }

  TypeInfo& info() { return mInfo; }

 private:
  template <class V>
  static ScriptProperty Property(std::string name, std::string description) {
    static_assert(ScriptArgOf<V>::supported, "a script member of a type scripts cannot hold");
    ScriptProperty p;
    p.name = std::move(name);
    p.description = std::move(description);
    p.typeName = &ScriptArgOf<V>::Name;
    return p;
  }

  template <class R, class... A, class Callee, class Invoke>
  TypeBuilder& AddMethod(const std::string& name, std::string description, Callee callee, Invoke invoke) {
    ScriptMethod& m = mInfo.Method(name, false);
    if (m.description.empty()) m.description = std::move(description);
    m.overloads.push_back(detail::MakeOverload<R, A...>(callee, invoke));
    mLast = &m;
    return *this;
  }

  TypeInfo& mInfo;
  ScriptMethod* mLast = nullptr;  // the method params() names
};

// Defined in Component.h, which every component's source includes.
template <class T>
constexpr uint32_t BehaviourHookMask();

template <class T>
const TypeInfo* DeclareType(std::string name, const TypeInfo* base, void (*describe)(TypeBuilder<T>&)) {
  TypeInfo& info = TypeRegistry::Instance().Add(std::move(name), typeid(T), base);
  if constexpr (std::is_base_of_v<Component, T>) info.hookMask = BehaviourHookMask<T>();
  if constexpr (std::is_base_of_v<Component, T> && !std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
    info.create = [] { return std::unique_ptr<Component>(new T()); };
  }
  if (describe) {
    TypeBuilder<T> b(info);
    describe(b);
  }
  return &info;
}

// A static class (a table of functions and values) declared by T's
// DescribeType; T need not be an Object.
template <class T>
const TypeInfo* DeclareStaticClass(std::string name, void (*describe)(TypeBuilder<T>&)) {
  TypeInfo& info = TypeRegistry::Instance().Add(std::move(name), typeid(T), nullptr);
  info.isStaticClass = true;
  TypeBuilder<T> b(info);
  describe(b);
  return &info;
}

// An enumeration as scripts see it: a table of named numbers.
template <class E>
const TypeInfo* DeclareEnum(std::string name, std::initializer_list<std::pair<const char*, E>> values) {
  TypeInfo& info = TypeRegistry::Instance().Add(std::move(name), typeid(E), nullptr);
  info.isEnum = true;
  info.enumValues.clear();
  for (const auto& [n, v] : values) info.enumValues.emplace_back(n, static_cast<long long>(v));
  return &info;
}

}  // namespace skiff

// In a class body: declares the registered type of the class.
#define SKIFF_OBJECT(Class)                                                      \
 public:                                                                         \
  static const ::skiff::TypeInfo* StaticType();                                  \
  const ::skiff::TypeInfo* GetTypeInfo() const override { return StaticType(); } \
                                                                                 \
 private:                                                                        \
  static void DescribeType(::skiff::TypeBuilder<Class>& t);                      \
                                                                                 \
 public:

// In the class's source: registers it once, on first use, with its base.
// The block that follows describes its fields (builder `t`).
#define SKIFF_DEFINE_TYPE(Class, BaseType)                                                                      \
  const ::skiff::TypeInfo* Class::StaticType() {                                                                \
    static const ::skiff::TypeInfo* info = ::skiff::DeclareType<Class>(#Class, BaseType, &Class::DescribeType); \
    return info;                                                                                                \
  }                                                                                                             \
  void Class::DescribeType([[maybe_unused]] ::skiff::TypeBuilder<Class>& t)

// In the body of a class that scripts see as a table of functions.
#define SKIFF_STATIC_CLASS(Class)                           \
 public:                                                    \
  static const ::skiff::TypeInfo* StaticType();             \
                                                            \
 private:                                                   \
  static void DescribeType(::skiff::TypeBuilder<Class>& t); \
                                                            \
 public:

#define SKIFF_DEFINE_STATIC_CLASS(Class)                                                                     \
  const ::skiff::TypeInfo* Class::StaticType() {                                                             \
    static const ::skiff::TypeInfo* info = ::skiff::DeclareStaticClass<Class>(#Class, &Class::DescribeType); \
    return info;                                                                                             \
  }                                                                                                          \
  void Class::DescribeType([[maybe_unused]] ::skiff::TypeBuilder<Class>& t)
