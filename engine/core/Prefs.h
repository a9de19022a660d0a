#pragma once
// Persistent preferences: ints, floats and strings by key, kept in one file
// of the persistent data folder and replaced atomically.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/TypeRegistry.h"

namespace skiff {

class PrefsStore {
 public:
  explicit PrefsStore(std::string path);
  int GetInt(const std::string& key, int def) const;
  float GetFloat(const std::string& key, float def) const;
  std::string GetString(const std::string& key, const std::string& def) const;
  void SetInt(const std::string& key, int v);
  void SetFloat(const std::string& key, float v);
  void SetString(const std::string& key, const std::string& v);
  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();
  void Save();
  void SaveIfDirty() {
    if (mDirty) Save();
  }
  const std::string& path() const { return mPath; }

 private:
  void Load();
  template <class T>
  void Set(const std::string& key, const char* kind, T v);
  const nlohmann::json* Entry(const std::string& key, const char* kind) const;
  std::string mPath;
  nlohmann::json mData = nlohmann::json::object();  // key -> {"t": kind, "v": value}
  bool mDirty = false;
};

// The preferences of the running engine. Changes reach the file at the end
// of the frame, on Save() and when the engine stops.
class Prefs {
  SKIFF_STATIC_CLASS(Prefs)

 public:
  static int GetInt(const std::string& key, int def = 0);
  static float GetFloat(const std::string& key, float def = 0);
  static std::string GetString(const std::string& key, const std::string& def = "");
  static void SetInt(const std::string& key, int v);
  static void SetFloat(const std::string& key, float v);
  static void SetString(const std::string& key, const std::string& v);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  static void Save();
};

}  // namespace skiff
