#pragma once
// The registered description of a type: fields for templates, members for
// the scripts. See TypeRegistry.h for how classes declare themselves.
#include <cstdint>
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
class ScriptStack;

// A member's parameters (name, type) and result type ("" for none), as the
// definitions file shows them.
struct ScriptSignature {
  std::vector<std::pair<std::string, std::string>> params;
  std::string result;
  std::string Arguments() const;  // "(a1: number, a2: string)"
  std::string Text() const;       // with ": <result>" when there is one
};

// One way to call a script member: fits() says whether the arguments match,
// call() runs it and returns how many results it pushed. Plain function
// pointers, with the callee stored inline, keep script calls cheap.
struct ScriptOverload {
  int arity = 0;
  bool (*fits)(const ScriptStack&) = nullptr;
  int (*invoke)(const ScriptOverload& self, Object* target, ScriptStack&) = nullptr;
  alignas(16) unsigned char callee[16] = {};  // the function or member pointer invoke calls
  // Asked late, since a type may name itself while it is being declared.
  // Carries the parameter names the declaration gives (a1, a2... without).
  std::function<ScriptSignature()> signature;
  // Signatures of numbers only (arithmetic or enum parameters, a number or
  // nothing as result) may also be called with the numbers read already:
  // bit i of integerMask marks an integral parameter.
  double (*numeric)(const ScriptOverload& self, Object* target, const double* args) = nullptr;
  uint32_t integerMask = 0;
  bool returnsNumber = false;

  int call(Object* target, ScriptStack& s) const { return invoke(*this, target, s); }
};

struct ScriptMethod {
  const TypeInfo* owner = nullptr;
  std::string name;
  std::string description;
  bool isStatic = false;
  std::vector<ScriptOverload> overloads;  // tried in declaration order
};

// Fields, properties and constants as the scripts see them. No getter:
// write-only; no setter: read-only.
struct ScriptProperty {
  std::string name;
  std::string description;
  std::string (*typeName)() = nullptr;  // see ScriptOverload::signature
  bool isStatic = false;
  std::function<void(const Object* self, ScriptStack&)> get;
  // False when the value at `index` does not fit the property's type.
  std::function<bool(Object* self, const ScriptStack&, int index)> set;
};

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
  // Set for plain objects the scripts may create by calling the class table
  // (PointerEventData()); the script's value owns the object, which goes
  // when the scripts hold it no more.
  std::function<std::unique_ptr<Object>()> scriptNew;
  // For behaviours: the frame hooks this very type overrides (see
  // BehaviourHookMask); an instance of a subtype may override more.
  uint32_t hookMask = 0;
  std::vector<FieldInfo> fields;
  std::string description;
  // Script members of this type alone; bases add theirs.
  std::vector<ScriptMethod> methods;
  std::vector<ScriptProperty> properties;
  // A table of functions and values with no instances (Util, AppConst).
  bool isStaticClass = false;
  // Registered for the host (templates, managers by type name) but not part
  // of the script surface: no class table, no definitions.
  bool scriptHidden = false;
  // An enumeration: a table of named numbers.
  std::vector<std::pair<std::string, long long>> enumValues;
  bool isEnum = false;

  bool IsA(const TypeInfo* other) const;
  // Searches this type, then its bases.
  const FieldInfo* FindField(std::string_view field) const;
  // This type and its bases, the root base first.
  std::vector<const TypeInfo*> Chain() const;
  // Own fields of the whole chain, base first.
  std::vector<const FieldInfo*> AllFields() const;
  ScriptMethod& Method(const std::string& name, bool isStatic);
};

class TypeRegistry {
 public:
  static TypeRegistry& Instance();
  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Find(std::type_index type) const;
  TypeInfo& Add(std::string name, std::type_index type, const TypeInfo* base);
  // A static class or an enumeration: known by name only.
  TypeInfo& AddNamed(std::string name);
  // The script surface: every registered type the scripts see, by name.
  std::vector<const TypeInfo*> All() const;

  // Takes a type out of the lookups and the listing, and Insert puts it
  // back: for tests, whose own types must not outlive the test. The
  // TypeInfo itself lives on (StaticType() keeps pointing at it).
  void Remove(const TypeInfo* type);
  void Insert(const TypeInfo* type);

 private:
  // Every type ever declared, never destroyed; the lookups below hold the
  // registered ones.
  std::unordered_map<std::string, std::unique_ptr<TypeInfo>> mDeclared;
  std::unordered_map<std::string, TypeInfo*> mByName;
  std::unordered_map<std::type_index, TypeInfo*> mByType;
};

}  // namespace skiff
