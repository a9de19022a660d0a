#pragma once
// Reflection shared by templates and the script binding: every registered
// type is known by its simple name, with its base, a factory and its fields.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/FieldValue.h"

namespace skiff {

class Object;
class Component;

struct FieldInfo {
  std::string name;
  std::string description;
  std::function<nlohmann::json(const Object&, const SerializeContext&)> read;
  std::function<bool(Object&, const nlohmann::json&, const ResolveContext&)> write;  // false: bad value
};

class TypeInfo {
 public:
  std::string name;
  const TypeInfo* base = nullptr;
  std::type_index type = typeid(void);
  // Creates a new component of this type; empty for abstract types and for
  // types that are not components.
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;

  bool IsA(const TypeInfo* other) const;
  // Searches this type, then its bases.
  const FieldInfo* FindField(std::string_view field) const;
  // Own fields of the whole chain, base first.
  std::vector<const FieldInfo*> AllFields() const;
};

class TypeRegistry {
 public:
  static TypeRegistry& Get();
  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Find(std::type_index type) const;
  TypeInfo& Add(std::string name, std::type_index type, const TypeInfo* base);
  std::vector<const TypeInfo*> All() const;

 private:
  std::unordered_map<std::string, std::unique_ptr<TypeInfo>> mByName;
  std::unordered_map<std::type_index, TypeInfo*> mByType;
};

// Builds the declaration of class T: fields by member pointer, properties by
// getter and setter.
template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : mInfo(info) {}

  template <class V>
  TypeBuilder& field(std::string name, V T::*member, std::string description = {}) {
    FieldInfo f;
    f.name = std::move(name);
    f.description = std::move(description);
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
    f.name = std::move(name);
    f.description = std::move(description);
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
    return *this;
  }

  TypeInfo& info() { return mInfo; }

 private:
  TypeInfo& mInfo;
};

template <class T>
const TypeInfo* DeclareType(std::string name, const TypeInfo* base, void (*describe)(TypeBuilder<T>&)) {
  TypeInfo& info = TypeRegistry::Get().Add(std::move(name), typeid(T), base);
  if constexpr (std::is_base_of_v<Component, T> && !std::is_abstract_v<T> &&
                std::is_default_constructible_v<T>) {
    info.create = [] { return std::unique_ptr<Component>(new T()); };
  }
  if (describe) {
    TypeBuilder<T> b(info);
    describe(b);
  }
  return &info;
}

}  // namespace skiff

// In a class body: declares the registered type of the class.
#define SKIFF_OBJECT(Class)                                          \
 public:                                                             \
  static const ::skiff::TypeInfo* StaticType();                      \
  const ::skiff::TypeInfo* GetTypeInfo() const override { return StaticType(); } \
                                                                     \
 private:                                                            \
  static void DescribeType(::skiff::TypeBuilder<Class>& t);          \
                                                                     \
 public:

// In the class's source: registers it once, on first use, with its base.
// The block that follows describes its fields (builder `t`).
#define SKIFF_DEFINE_TYPE(Class, BaseType)                                              \
  const ::skiff::TypeInfo* Class::StaticType() {                                         \
    static const ::skiff::TypeInfo* info =                                               \
        ::skiff::DeclareType<Class>(#Class, BaseType, &Class::DescribeType);             \
    return info;                                                                         \
  }                                                                                      \
  void Class::DescribeType([[maybe_unused]] ::skiff::TypeBuilder<Class>& t)
