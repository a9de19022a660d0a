#pragma once
// The helpers the game scripts call most: logging, number conversion,
// digests and files, scene-tree lookups, screen coordinates, device state
// and skeletal animation playback. Functions throw to the caller (the
// script binding reports it as a script error).
#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/lua/LuaFunction.h"

namespace skiff {
class RectTransform;
}

namespace skiff::shell {

class Util {
  SKIFF_STATIC_CLASS(Util)

 public:
  // A script value as the conversions accept it: null, a bool, a number or
  // a string.
  struct Value {
    std::variant<std::monostate, bool, int64_t, double, std::string> v;
    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v(b) {}
    template <std::integral I>
    requires(!std::same_as<I, bool>) Value(I i) {
      if constexpr (std::is_unsigned_v<I> && sizeof(I) >= sizeof(int64_t)) {
        if (i > static_cast<uint64_t>(INT64_MAX)) {
          v = static_cast<double>(i);
          return;
        }
      }
      v = static_cast<int64_t>(i);
    }
    Value(double d) : v(d) {}
    Value(float f) : v(static_cast<double>(f)) {}
    Value(const char* s) : v(std::string(s ? s : "")) {}
    Value(std::string s) : v(std::move(s)) {}
    Value(std::string_view s) : v(std::string(s)) {}
  };

  // ---- logging; none adds anything to the text
  // Info level, only while AppConst::IsLogger is on.
  static void Log(std::string_view str);
  static void LogWarning(std::string_view str);
  static void LogError(std::string_view str);
  // The on-screen debug log.
  static void LogUI(std::string_view str);
  // Appends a line to <persistentDataPath>/log.txt; a file that reached
  // LOG_FILE_LIMIT bytes is emptied first.
  static constexpr int64_t LOG_FILE_LIMIT = 2'097'152;
  static void LogFile(std::string_view str);

  // ---- numbers. Fractions round to nearest, halves to even; null is 0;
  // bools are 1 and 0; strings must hold a whole number (Float: any
  // decimal). Throws std::invalid_argument for a non-numeric value and
  // std::out_of_range when it does not fit.
  static int Int(const Value& value);
  static int64_t Long(const Value& value);
  // Single precision rounded to 2 decimals.
  static float Float(const Value& value);
  // min <= r < max; min when they are equal.
  static int RandomInt(int min, int max);
  // min <= r <= max.
  static float Random(float min, float max);
  // `insert` placed before the character (code point) at `index` of the
  // UTF-8 `value`; index == length appends. Throws std::out_of_range for an
  // index outside 0..length.
  static std::string StrInsert(int index, std::string_view value, std::string_view insert);
  // Milliseconds since the Unix epoch, from the engine clock.
  static int64_t GetTime();
  static double GetTimestamp();

  // ---- digests and files; failures throw std::runtime_error
  // 32 lowercase hex digits.
  static std::string MD5(std::string_view str);
  // Message of a failure: "md5file() fail, error:" and the cause.
  static std::string MD5File(const std::string& file);
  static int64_t GetFileSize(const std::string& file);
  // The file as UTF-8; a byte order mark (UTF-8, UTF-16 LE or BE) chooses
  // the encoding and is dropped.
  static std::string GetFileText(const std::string& path);
  // Creates the folder and its parents unless it exists.
  static void CreateFolder(const std::string& path);

  // ---- scene tree. A sub-node is a "/"-separated path of child names, one
  // level per name. Null inputs give null.
  static Transform* Find(Transform* t, std::string_view subnode);
  static SceneObject* Child(SceneObject* go, std::string_view subnode);
  static SceneObject* Child(Transform* t, std::string_view subnode);
  // The object at `subnode` below the parent of `go`; null without parent.
  static SceneObject* Peer(SceneObject* go, std::string_view subnode);
  static SceneObject* Peer(Transform* t, std::string_view subnode);

  template <class T>
  static T* Get(SceneObject* go, std::string_view subnode) {
    SceneObject* o = Child(go, subnode);
    return o ? o->GetComponent<T>() : nullptr;
  }
  template <class T>
  static T* Get(Transform* t, std::string_view subnode) {
    return Get<T>(t ? t->gameObject() : nullptr, subnode);
  }
  template <class T>
  static T* Get(Component* c, std::string_view subnode) {
    return Get<T>(c ? c->gameObject() : nullptr, subnode);
  }

  // Replaces every T on the object (the old ones go at the end of the
  // frame) with a new one.
  template <class T>
  static T* Add(SceneObject* go) {
    if (!go) return nullptr;
    for (T* old : go->GetComponents<T>()) skiff::Destroy(old);
    return go->AddComponent<T>();
  }
  template <class T>
  static T* Add(Transform* t) {
    return Add<T>(t ? t->gameObject() : nullptr);
  }

  // A copy of `templ` under `parent`, keeping the template's local
  // position, rotation and scale.
  static SceneObject* AddChild(Transform* parent, const SceneObject* templ);
  template <class T>
  static T* AddChild(Transform* parent, const SceneObject* templ) {
    SceneObject* o = AddChild(parent, templ);
    return o ? o->GetComponent<T>() : nullptr;
  }
  // Destroys every child, last first.
  static void ClearChild(Transform* t);

  // ---- coordinates, through the main camera (screen pixels under an
  // overlay canvas). (0, 0) when the screen point misses the rect's plane.
  static Vector2 ScreenPointToLocalPoint(RectTransform* rt, Vector2 pos);
  static Vector2 ScreenPointToLocal(RectTransform* rt, Vector2 pos) { return ScreenPointToLocalPoint(rt, pos); }
  // The world point (x, y) where the screen point meets `parent`'s plane.
  static Vector2 ScreenPointToWorld(RectTransform* parent, Vector2 pos);

  // ---- device and media
  // A full collection of the script state, then every loaded asset that
  // nothing references is unloaded.
  static void ClearMemory();
  // The full collection of the script state alone.
  static void CollectGarbage();
  static bool NetAvailable();
  static bool IsWifi();
  static void PlayMovie(const std::string& name);
  // The clipboard is not reachable here; kept so scripts can call it.
  static void CopyText(std::string_view text);

  // ---- skeletal animation; objects without an Armature are left alone
  // The current animation with its stored play count.
  static void PlayDragonBones(SceneObject* go);
  // The configured animation `times` rounds; `callback` runs once, when
  // that play completes.
  static void PlayDragonBones(SceneObject* go, int times, std::function<void()> callback);
  static void StopDragonBones(SceneObject* go);
  // Drops the skeleton and atlas data registered under `name`, disposing it.
  static void RemoveDragonBones(const std::string& name);

  // ---- script functions by global or dotted name, for host code. Nothing
  // happens (but the binding's miss message) without a script host, a state
  // or the function; InvokeLuaFunction then gives R{}.
  static LuaFunction GetLuaFunction(const std::string& name);
  template <class... A>
  requires(sizeof...(A) <= 3) static void CallLuaFunction(const std::string& name, const A&... args) {
    LuaFunction fn = GetLuaFunction(name);
    if (!fn) return;
    fn.Call(args...);
    fn.Dispose();
  }
  template <class R, class... A>
  requires(sizeof...(A) >= 1 && sizeof...(A) <= 2) static R
      InvokeLuaFunction(const std::string& name, const A&... args) {
    LuaFunction fn = GetLuaFunction(name);
    if (!fn) return R{};
    R result = fn.Invoke<R>(args...);
    fn.Dispose();
    return result;
  }
};

}  // namespace skiff::shell
