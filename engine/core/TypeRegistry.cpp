/*
 * Implements the type lookups and the registry that hands out type descriptions. One map owns each
 * TypeInfo, while two others index it by name and by C++ type. Remove and Insert touch just those
 * indexes, so a removed type stops being found but its pointer stays valid and can be put back.
 * Inherited data is reached by walking the base pointers up from a type.
 */
#include "engine/core/TypeRegistry.h"

#include <algorithm>

namespace skiff {

// A type counts as its own kind, and a null `other` gives false because the walk stops before
// comparing null.
bool TypeInfo::IsA(const TypeInfo* other) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == other) return true;
  return false;
}

// The walk starts at the most derived type, so a field redeclared there hides the base's field of
// the same name.
const FieldInfo* TypeInfo::FindField(std::string_view field) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const auto& f : t->fields)
      if (f.name == field) return &f;
  return nullptr;
}

std::vector<const TypeInfo*> TypeInfo::Chain() const {
  std::vector<const TypeInfo*> chain;
  for (const TypeInfo* t = this; t; t = t->base) chain.push_back(t);
  // Collected from this type upward, then reversed to put the root first; AllFields relies on this
  // to list base fields before derived ones.
  std::reverse(chain.begin(), chain.end());
  return chain;
}

std::vector<const FieldInfo*> TypeInfo::AllFields() const {
  std::vector<const FieldInfo*> out;
  for (const TypeInfo* t : Chain())
    for (const auto& f : t->fields) out.push_back(&f);
  return out;
}

std::string ScriptSignature::Arguments() const {
  std::string out = "(";
  // Two parameters (a, number) and (b, string) give "(a: number, b: string)"; none gives "()".
  for (size_t i = 0; i < params.size(); ++i) out += (i ? ", " : "") + params[i].first + ": " + params[i].second;
  return out + ")";
}

std::string ScriptSignature::Text() const { return result.empty() ? Arguments() : Arguments() + ": " + result; }

ScriptMethod& TypeInfo::Method(const std::string& methodName, bool isStatic) {
  // A static and an instance method may share a name; each gets its own entry, and repeated
  // declarations collect overloads in it.
  for (ScriptMethod& m : methods)
    if (m.name == methodName && m.isStatic == isStatic) return m;
  ScriptMethod& m = methods.emplace_back();
  m.owner = this;
  m.name = methodName;
  m.isStatic = isStatic;
  return m;
}

TypeRegistry& TypeRegistry::Instance() {
  static TypeRegistry* r = new TypeRegistry;  // never destroyed, like the types it names
  return *r;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  auto it = mByName.find(std::string(name));
  return it == mByName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
  auto it = mByType.find(type);
  return it == mByType.end() ? nullptr : it->second;
}

TypeInfo& TypeRegistry::Add(std::string name, std::type_index type, const TypeInfo* base) {
  TypeInfo& info = AddNamed(std::move(name));
  info.type = type;
  info.base = base;
  mByType[type] = &info;
  return info;
}

TypeInfo& TypeRegistry::AddNamed(std::string name) {
  // Declaring a known name again reuses its object, so pointers already handed out stay good.
  auto& slot = mDeclared[name];
  if (!slot) {
    slot = std::make_unique<TypeInfo>();
    slot->name = name;
  }
  mByName[std::move(name)] = slot.get();
  return *slot;
}

void TypeRegistry::Remove(const TypeInfo* type) {
  if (!type) return;
  // The entry goes only if it still points at this type; another type now registered under the
  // same key is left alone.
  if (auto it = mByName.find(type->name); it != mByName.end() && it->second == type) mByName.erase(it);
  if (auto it = mByType.find(type->type); it != mByType.end() && it->second == type) mByType.erase(it);
}

void TypeRegistry::Insert(const TypeInfo* type) {
  auto it = type ? mDeclared.find(type->name) : mDeclared.end();
  if (it == mDeclared.end() || it->second.get() != type) return;  // not one of ours
  mByName[type->name] = it->second.get();
  // typeid(void) marks a type without a C++ type of its own, which must not take a key in the type
  // index.
  if (type->type != typeid(void)) mByType[type->type] = it->second.get();
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
  std::vector<const TypeInfo*> out;
  for (auto& [n, t] : mByName)
    if (!t->scriptHidden) out.push_back(t);
  // Sorting makes the result independent of the map's own order.
  std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->name < b->name; });
  return out;
}

}  // namespace skiff
