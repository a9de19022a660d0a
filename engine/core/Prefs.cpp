/*
 * Keeps typed settings in one JSON object in memory and writes that object out as a whole. The
 * constructor loads the file; setters and deletes change memory only and raise a dirty flag, which
 * Save clears. Each value is stored with its kind, so a getter of another kind returns its default
 * instead of converting. The static Prefs functions, which scripts reach through the registration
 * here, forward to the store of the running engine and so need an engine to exist.
 */
#include "engine/core/Prefs.h"

#include <climits>
#include <cstdint>

#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/Files.h"

namespace skiff {

PrefsStore::PrefsStore(std::string path) : mPath(std::move(path)) { Load(); }

void PrefsStore::Load() {
  auto text = files::ReadAll(mPath);
  // Without any text, mData stays the empty object from its initializer and no warning is given.
  if (!text) return;
  // Exceptions are switched off, so malformed text gives a discarded value. The is_object() test
  // rejects that along with valid JSON of another shape, such as an array.
  auto j = nlohmann::json::parse(*text, nullptr, false);
  if (j.is_object())
    mData = std::move(j);
  else
    Console::Warning("Preferences file is damaged and was reset: " + mPath);
}

// Returns the value only if the entry has the right shape and its kind matches; null tells the
// getter to use its default. The result points into mData, so it must not be kept across a change
// to the store.
const nlohmann::json* PrefsStore::Entry(const std::string& key, const char* kind) const {
  auto it = mData.find(key);
  if (it == mData.end() || !it->is_object()) return nullptr;
  auto t = it->find("t");
  auto v = it->find("v");
  if (t == it->end() || !t->is_string() || t->get_ref<const std::string&>() != kind || v == it->end()) return nullptr;
  return &*v;
}

int PrefsStore::GetInt(const std::string& key, int def) const {
  const auto* v = Entry(key, "int");
  // The kind tag does not prove the type of the value next to it, because the file can be edited
  // by hand.
  if (!v || !v->is_number_integer()) return def;
  // A number no int holds was not written by SetInt.
  if (v->is_number_unsigned()) return v->get<uint64_t>() <= uint64_t(INT_MAX) ? v->get<int>() : def;
  // Parsed numbers are unsigned unless negative, so this path serves negative ones and values set
  // during this run. 3000000000 from the file is unsigned, exceeds INT_MAX (2147483647) and has
  // already given `def`.
  const int64_t n = v->get<int64_t>();
  return n >= INT_MIN && n <= INT_MAX ? static_cast<int>(n) : def;
}

float PrefsStore::GetFloat(const std::string& key, float def) const {
  const auto* v = Entry(key, "float");
  return v && v->is_number() ? v->get<float>() : def;
}

std::string PrefsStore::GetString(const std::string& key, const std::string& def) const {
  const auto* v = Entry(key, "string");
  return v && v->is_string() ? v->get<std::string>() : def;
}

// Replaces the whole entry, kind included: after SetFloat on a key that held an int, GetInt on it
// returns its default.
template <class T>
void PrefsStore::Set(const std::string& key, const char* kind, T v) {
  // Both inner pairs begin with a string, so the JSON library makes an object of the list and not
  // an array.
  mData[key] = {{"t", kind}, {"v", v}};
  mDirty = true;
}

void PrefsStore::SetInt(const std::string& key, int v) { Set(key, "int", v); }
void PrefsStore::SetFloat(const std::string& key, float v) { Set(key, "float", v); }
void PrefsStore::SetString(const std::string& key, const std::string& v) { Set(key, "string", v); }
bool PrefsStore::HasKey(const std::string& key) const { return mData.contains(key); }

void PrefsStore::DeleteKey(const std::string& key) {
  // erase() returns how many entries it removed, so deleting an unknown key does not cause a
  // write.
  if (mData.erase(key)) mDirty = true;
}

void PrefsStore::DeleteAll() {
  mData = nlohmann::json::object();
  mDirty = true;
}

void PrefsStore::Save() {
  std::string error;
  // Scripts may store bytes that are not UTF-8, which JSON cannot hold: the
  // file gets U+FFFD in their place rather than the save failing.
  const std::string text = mData.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (!files::WriteAtomic(mPath, text, &error)) Console::Error("Cannot save preferences: " + error);
  // Cleared after a failed write too, so SaveIfDirty tries again only once something else has
  // changed.
  mDirty = false;
}

namespace {
PrefsStore& store() { return Engine::Instance()->prefs(); }
}  // namespace

SKIFF_DEFINE_STATIC_CLASS(Prefs) {
  t.describe("Persistent preferences: ints, floats and strings by key.");
  // A function pointer carries no default arguments, so each getter is registered twice; the
  // one-argument lambda lets the C++ declaration supply the default.
  t.staticMethod(
       "GetInt", +[](const std::string& key) { return Prefs::GetInt(key); },
       "The int stored under the key, or the default (0).")
      .params("key");
  t.staticMethod(
       "GetInt", +[](const std::string& key, int def) { return Prefs::GetInt(key, def); })
      .params("key", "defaultValue");
  t.staticMethod(
       "GetFloat", +[](const std::string& key) { return Prefs::GetFloat(key); },
       "The float stored under the key, or the default (0).")
      .params("key");
  t.staticMethod(
       "GetFloat", +[](const std::string& key, float def) { return Prefs::GetFloat(key, def); })
      .params("key", "defaultValue");
  t.staticMethod(
       "GetString", +[](const std::string& key) { return Prefs::GetString(key); },
       "The string stored under the key, or the default (\"\").")
      .params("key");
  t.staticMethod(
       "GetString", +[](const std::string& key, const std::string& def) { return Prefs::GetString(key, def); })
      .params("key", "defaultValue");
  t.staticMethod("SetInt", &Prefs::SetInt, "Stores an int under the key.").params("key", "value");
  t.staticMethod("SetFloat", &Prefs::SetFloat, "Stores a float under the key.").params("key", "value");
  t.staticMethod("SetString", &Prefs::SetString, "Stores a string under the key.").params("key", "value");
  t.staticMethod("HasKey", &Prefs::HasKey, "Whether a value is stored under the key.").params("key");
  t.staticMethod("DeleteKey", &Prefs::DeleteKey, "Removes the value under the key.").params("key");
  t.staticMethod("DeleteAll", &Prefs::DeleteAll, "Removes every value.");
  t.staticMethod("Save", &Prefs::Save, "Writes the preferences to their file now.");
}

int Prefs::GetInt(const std::string& key, int def) { return store().GetInt(key, def); }
float Prefs::GetFloat(const std::string& key, float def) { return store().GetFloat(key, def); }
std::string Prefs::GetString(const std::string& key, const std::string& def) { return store().GetString(key, def); }
void Prefs::SetInt(const std::string& key, int v) { store().SetInt(key, v); }
void Prefs::SetFloat(const std::string& key, float v) { store().SetFloat(key, v); }
void Prefs::SetString(const std::string& key, const std::string& v) { store().SetString(key, v); }
bool Prefs::HasKey(const std::string& key) { return store().HasKey(key); }
void Prefs::DeleteKey(const std::string& key) { store().DeleteKey(key); }
void Prefs::DeleteAll() { store().DeleteAll(); }
void Prefs::Save() { store().Save(); }

}  // namespace skiff
