/*
 * Turns loosely typed script values into numbers, strings and engine calls, and registers the
 * helpers that scripts reach by name. A script call to a conversion picks the overload for its
 * argument kind, and that overload wraps the argument in a Util::Value. Int and Long then share
 * ToWhole, while Float has its own path; strings go through the two parsers, which accept the text
 * only as a whole. The random functions draw from one generator per thread. Calls that need the
 * script state look up its host anew each time and do nothing when it is absent.
 */
#include "shell/util/Util.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>

#include "engine/assets/AssetBundle.h"
#include "engine/core/Clock.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/RectTransform.h"
#include "engine/device/Handheld.h"
#include "engine/device/Reachability.h"
#include "engine/lua/LuaClient.h"
#include "engine/lua/LuaState.h"
#include "shell/core/AppConst.h"
#include "shell/core/AppFacade.h"
#include "shell/util/UIDebug.h"

namespace skiff::shell {
namespace {

// Nearest integer, halves to the even one; independent of the FPU mode.
double RoundHalfEven(double x) {
  // The floor is taken first, so diff lies in [0, 1) for negative input too: -2.5 gives f = -3 and
  // diff = 0.5. An infinity makes diff NaN, fails both comparisons and comes back as the same
  // infinity, which ToWhole then rejects by range.
  const double f = std::floor(x);
  const double diff = x - f;
  if (diff > 0.5) return f + 1;
  if (diff < 0.5) return f;
  // Exact halves land here: 2.5 has the even floor 2 and stays 2, 3.5 has the odd floor 3 and
  // becomes 4, and -2.5 becomes -2.
  return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

// The result is a view into the caller's text, so it must not outlive it. Blank text gives an
// empty view, which both parsers reject.
std::string_view Trim(std::string_view s) {
  const char* ws = " \t\r\n\f\v";
  const size_t b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

// The quotes keep blank or padded input visible in the error messages.
std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// std::from_chars takes neither leading blanks nor a plus sign, so both are removed first. One
// plus is dropped, but not before a minus, so "+5" is 5 while "+-5" still fails.
int64_t ParseWhole(std::string_view text) {
  std::string_view s = Trim(text);
  if (s.size() > 1 && s[0] == '+' && s[1] != '-') s.remove_prefix(1);
  int64_t out = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // After an overflow, end still points past the matched digits. Twenty nines alone are therefore
  // reported as out of range, while the same digits followed by "x" fall through to the next check
  // as not a number.
  if (ec == std::errc::result_out_of_range && end == s.data() + s.size())
    throw std::out_of_range("number out of range: " + Quoted(text));
  if (s.empty() || ec != std::errc() || end != s.data() + s.size())
    throw std::invalid_argument("not a whole number: " + Quoted(text));
  // Reaching this point means the trimmed text was consumed to its end; "12abc" and "1.5" stop
  // early and have thrown above.
  return out;
}

// Works like ParseWhole but also takes fractions and exponents, such as "1e3". The result does not
// depend on the locale, so the decimal separator is always a point.
double ParseDecimal(std::string_view text) {
  std::string_view s = Trim(text);
  if (s.size() > 1 && s[0] == '+' && s[1] != '-') s.remove_prefix(1);
  double out = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  if (ec == std::errc::result_out_of_range && end == s.data() + s.size())
    throw std::out_of_range("number out of range: " + Quoted(text));
  // std::from_chars also understands "inf" and "nan"; the isfinite test turns those words into
  // errors.
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(out))
    throw std::invalid_argument("not a number: " + Quoted(text));
  return out;
}

// The value as a whole number within [lo, hi].
int64_t ToWhole(const Util::Value& value, int64_t lo, int64_t hi, const char* typeName) {
  auto range = [&](const std::string& shown) { return std::out_of_range(shown + " does not fit in " + typeName); };
  int64_t n = 0;
  // The branches cover the five alternatives of Util::Value; a new alternative would reach the
  // final else, where std::get for a string would throw.
  if (std::holds_alternative<std::monostate>(value.v)) {
    n = 0;
  } else if (auto* b = std::get_if<bool>(&value.v)) {
    n = *b ? 1 : 0;
  } else if (auto* i = std::get_if<int64_t>(&value.v)) {
    n = *i;
  } else if (auto* d = std::get_if<double>(&value.v)) {
    // NaN would also fail the range test below, but it is caught here so that the caller gets
    // invalid_argument instead of out_of_range.
    if (std::isnan(*d)) throw std::invalid_argument(std::string("NaN is not a number for ") + typeName);
    // Rounding comes before the range test, so the limits apply to the rounded value: for a 32-bit
    // target 2147483647.4 still fits, while 2147483647.5 becomes 2147483648 and throws.
    const double r = RoundHalfEven(*d);
    // 2^63 is the first double beyond int64_t.
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) throw range(std::to_string(*d));
    // Converting a double outside the int64_t range is undefined behaviour, so this cast relies on
    // the test just above it.
    n = static_cast<int64_t>(r);
  } else {
    n = ParseWhole(std::get<std::string>(value.v));
  }
  // The narrower limits of the target type are applied once here for each kind of input, strings
  // and integers included.
  if (n < lo || n > hi) throw range(std::to_string(n));
  return n;
}

// Each thread seeds its own generator on first use, so draws need no lock and the sequence differs
// from run to run.
std::mt19937_64& Rng() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  return rng;
}

// The manager that holds the script state, by its registered name: util sits
// below shell/script, and the engine's script client is all it needs of it.
LuaClient* ScriptHost() {
  // Null comes back when there is no facade, or when the manager found under that name is not a
  // LuaClient; callers must test for it.
  AppFacade* app = AppFacade::Instance();
  return app ? dynamic_cast<LuaClient*>(app->GetManager("LuaManager")) : nullptr;
}

// The nil a script passes to the conversions.
struct ScriptNil {};

}  // namespace
}  // namespace skiff::shell

namespace skiff {
// The specialization must sit in the namespace of the ScriptArg template and come before the
// bindings below that take a ScriptNil. Only a nil argument fits it, so it does not compete with
// the other overloads.
template <>
struct ScriptArg<shell::ScriptNil> : ScriptArgSupported {
  static bool Fits(const ScriptStack& s, int i) { return s.TypeAt(i) == ScriptType::Nil; }
  static shell::ScriptNil Get(const ScriptStack&, int) { return {}; }
  static std::string Name() { return "nil"; }
};
}  // namespace skiff

namespace skiff::shell {

// Util::Value stands for any plain script value, so each conversion is
// declared once per kind a script passes: integer, number, string, boolean.
SKIFF_DEFINE_STATIC_CLASS(Util) {
  t.describe("The helpers the game scripts call most.");
  t.staticMethod("Log", &Util::Log, "Logs at info level while AppConst.IsLogger is on.").params("str");
  t.staticMethod("LogWarning", &Util::LogWarning, "Logs a warning.").params("str");
  t.staticMethod("LogError", &Util::LogError, "Logs an error.").params("str");
  t.staticMethod("LogUI", &Util::LogUI, "Adds the text to the on-screen debug log.").params("str");
  t.constant("LOG_FILE_LIMIT", Util::LOG_FILE_LIMIT, "The size at which LogFile empties the log file first.");
  t.staticMethod("LogFile", &Util::LogFile, "Appends a line to log.txt in the persistent data folder.").params("str");

  // Integers have an overload of their own so that they never pass through a double, which would
  // lose digits above 2^53: 9007199254740993 would become 9007199254740992. The unary plus turns
  // the lambda into a plain function pointer.
  t.staticMethod(
       "Int", +[](int64_t v) { return Util::Int(v); },
       "The value as an int: fractions round to nearest (halves to even), booleans are 1 and 0, strings "
       "must hold a whole number. Errors for other values and out-of-range numbers.")
      .params("o");
  t.staticMethod(
       "Int", +[](double v) { return Util::Int(v); })
      .params("o");
  t.staticMethod(
       "Int", +[](const std::string& v) { return Util::Int(v); })
      .params("o");
  t.staticMethod(
       "Int", +[](bool v) { return Util::Int(v); })
      .params("o");
  // Passing nullptr selects the null form of Util::Value, so a nil from a script converts to 0
  // instead of failing to match an overload.
  t.staticMethod(
       "Int", +[](ScriptNil) { return Util::Int(nullptr); })
      .params("o");
  t.staticMethod(
       "Long", +[](int64_t v) { return Util::Long(v); }, "The value as a 64-bit integer, converted as by Int.")
      .params("o");
  t.staticMethod(
       "Long", +[](double v) { return Util::Long(v); })
      .params("o");
  t.staticMethod(
       "Long", +[](const std::string& v) { return Util::Long(v); })
      .params("o");
  t.staticMethod(
       "Long", +[](bool v) { return Util::Long(v); })
      .params("o");
  t.staticMethod(
       "Long", +[](ScriptNil) { return Util::Long(nullptr); })
      .params("o");
  t.staticMethod(
       "Float", +[](int64_t v) { return Util::Float(v); },
       "The value as a float rounded to 2 decimals; strings may hold any decimal.")
      .params("o");
  t.staticMethod(
       "Float", +[](double v) { return Util::Float(v); })
      .params("o");
  t.staticMethod(
       "Float", +[](const std::string& v) { return Util::Float(v); })
      .params("o");
  t.staticMethod(
       "Float", +[](bool v) { return Util::Float(v); })
      .params("o");
  t.staticMethod(
       "Float", +[](ScriptNil) { return Util::Float(nullptr); })
      .params("o");
  t.staticMethod("RandomInt", &Util::RandomInt, "A random int, min <= r < max (min when they are equal).")
      .params("min", "max");
  t.staticMethod("Random", &Util::Random, "A random float, min <= r <= max.").params("min", "max");
  t.staticMethod("StrInsert", &Util::StrInsert,
                 "The text with `insert` placed before the character at `index` (0-based, in code points).")
      .params("index", "value", "insert");
  t.staticMethod("GetTime", &Util::GetTime, "Milliseconds since the Unix epoch.");
  t.staticMethod("GetTimestamp", &Util::GetTimestamp, "Milliseconds since the Unix epoch, as a number.");

  t.staticMethod("MD5", &Util::MD5, "The MD5 digest of the text, 32 lowercase hex digits.").params("source");
  t.staticMethod("MD5File", &Util::MD5File, "The MD5 digest of a file.").params("file");
  t.staticMethod("GetFileSize", &Util::GetFileSize, "A file's size in bytes.").params("file");
  t.staticMethod("GetFileText", &Util::GetFileText, "A file as UTF-8 text (a byte order mark picks the encoding).")
      .params("path");
  t.staticMethod("CreateFolder", &Util::CreateFolder, "Creates the folder and its parents unless it exists.")
      .params("path");

  t.staticMethod("Find", &Util::Find, "The transform at a \"a/b\" path below a transform, or nil.")
      .params("trans", "subnode");
  // Util::Child is overloaded, so its bare address would be ambiguous; the typed lambdas pick one
  // overload each. The same holds for Peer, AddChild and PlayDragonBones below.
  t.staticMethod(
       "Child", +[](SceneObject* go, std::string_view subnode) { return Util::Child(go, subnode); },
       "The object at a \"a/b\" path below an object or transform, or nil.")
      .params("go", "subnode");
  t.staticMethod(
       "Child", +[](Transform* tr, std::string_view subnode) { return Util::Child(tr, subnode); })
      .params("go", "subnode");
  t.staticMethod(
       "Peer", +[](SceneObject* go, std::string_view subnode) { return Util::Peer(go, subnode); },
       "The object at a \"a/b\" path below the parent of an object or transform, or nil.")
      .params("go", "subnode");
  t.staticMethod(
       "Peer", +[](Transform* tr, std::string_view subnode) { return Util::Peer(tr, subnode); })
      .params("go", "subnode");
  t.staticMethod(
       "AddChild", +[](Transform* parent, const SceneObject* templ) { return Util::AddChild(parent, templ); },
       "A copy of a template object under a parent, keeping the template's local placement.")
      .params("parent", "template");
  t.staticMethod("ClearChild", &Util::ClearChild, "Destroys every child of a transform, last first.").params("go");

  t.staticMethod("ScreenPointToLocalPoint", &Util::ScreenPointToLocalPoint,
                 "A screen point in a rect transform's local space, through the main camera; (0, 0) on a miss.")
      .params("rt", "pos");
  t.staticMethod("ScreenPointToLocal", &Util::ScreenPointToLocal, "The same as ScreenPointToLocalPoint.")
      .params("parent", "pos");
  t.staticMethod("ScreenPointToWorld", &Util::ScreenPointToWorld,
                 "The world point (x, y) where a screen point meets a rect transform's plane.")
      .params("parent", "pos");

  t.staticMethod("ClearMemory", &Util::ClearMemory,
                 "A full collection of the script state, then every loaded asset nothing references is unloaded.");
  t.staticMethod("CollectGarbage", &Util::CollectGarbage, "A full collection of the script state.");
  t.staticProperty("NetAvailable", &Util::NetAvailable, nullptr, "Whether the internet is reachable.");
  t.staticProperty("IsWifi", &Util::IsWifi, nullptr, "Whether the internet is reached through a local network.");
  t.staticMethod("PlayMovie", &Util::PlayMovie, "Plays a full-screen movie from the streaming assets.").params("name");
  t.staticMethod("CopyText", &Util::CopyText, "Would copy text to the clipboard, which is not reachable here.")
      .params("text");

  t.staticMethod(
       "PlayDragonBones", +[](SceneObject* go) { Util::PlayDragonBones(go); },
       "Plays the object's armature animation (with a count, then calls `callback` once when that play "
       "completes).")
      .params("go");
  t.staticMethod(
       "PlayDragonBones",
       +[](SceneObject* go, int times, std::function<void()> callback) {
         Util::PlayDragonBones(go, times, std::move(callback));
       })
      .params("go", "times", "callback");
  t.staticMethod("StopDragonBones", &Util::StopDragonBones, "Stops the object's armature.").params("go");
  // Util::CallLuaFunction is a template; this binds its form without arguments, so a script can
  // give only the name.
  t.staticMethod(
       "CallLuaFunction", +[](const std::string& name) { Util::CallLuaFunction(name); },
       "Calls the script function of that global or dotted name, when there is one.")
      .params("name");
  t.staticMethod("RemoveDragonBones", &Util::RemoveDragonBones, "Drops the skeleton data registered under a name.")
      .params("name");
}

void Util::Log(std::string_view str) {
  if (AppConst::IsLogger) Console::Log(str);
}
// Warnings and errors do not look at AppConst::IsLogger, so they are logged even while Log is
// silent.
void Util::LogWarning(std::string_view str) { Console::Warning(str); }
void Util::LogError(std::string_view str) { Console::Error(str); }
void Util::LogUI(std::string_view str) { UIDebug::Log(str); }

int Util::Int(const Value& value) {
  // The cast cannot lose anything, because ToWhole has already thrown for values outside the int
  // limits.
  return static_cast<int>(
      ToWhole(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), "a 32-bit integer"));
}

int64_t Util::Long(const Value& value) {
  return ToWhole(value, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), "a 64-bit integer");
}

float Util::Float(const Value& value) {
  // The starting 0 is also the result for null, which matches none of the branches below.
  double d = 0;
  if (auto* b = std::get_if<bool>(&value.v))
    d = *b ? 1 : 0;
  else if (auto* i = std::get_if<int64_t>(&value.v))
    d = static_cast<double>(*i);
  else if (auto* x = std::get_if<double>(&value.v))
    d = *x;
  else if (auto* s = std::get_if<std::string>(&value.v))
    d = ParseDecimal(*s);
  if (std::isnan(d)) throw std::invalid_argument("NaN is not a number for a float");
  // This must precede the narrowing cast, which is undefined beyond the float range. It also stops
  // infinities, whose magnitude is above the limit.
  if (std::fabs(d) > std::numeric_limits<float>::max())
    throw std::out_of_range(std::to_string(d) + " does not fit in a float");
  // Single precision first, so the rounding sees the value a float holds.
  const double single = static_cast<float>(d);
  // The product is computed in double, so values near the float maximum do not overflow when
  // multiplied by 100. Halves go to the even digit: 0.125 gives 12.5, then 12, then 0.12, while
  // 0.375 gives 37.5, then 38, then 0.38.
  return static_cast<float>(RoundHalfEven(single * 100) / 100);
}

int Util::RandomInt(int min, int max) {
  // The distribution includes both of its ends, so equal bounds would leave it an empty range and
  // are answered first. RandomInt(1, 4) gives 1, 2 or 3, and RandomInt(4, 1) gives 2, 3 or 4.
  // Neither max - 1 nor max + 1 can overflow, since max is strictly above or below min there.
  if (min == max) return min;
  if (min < max) return std::uniform_int_distribution<int>(min, max - 1)(Rng());
  // Reversed bounds: max < r <= min.
  return std::uniform_int_distribution<int>(max + 1, min)(Rng());
}

float Util::Random(float min, float max) {
  // Drawing over whole steps reaches both ends exactly.
  const uint64_t steps = 1ull << 32;
  // k runs from 0 to 2^32 inclusive, so t covers 0 to 1 with both ends possible. For Random(10,
  // 20), k = 2^31 gives t = 0.5 and the result 15.
  const uint64_t k = std::uniform_int_distribution<uint64_t>(0, steps)(Rng());
  const double t = static_cast<double>(k) / static_cast<double>(steps);
  // The difference is taken in double because max - min can exceed the float range. The formula
  // also works for reversed bounds, walking down from min.
  const double r = static_cast<double>(min) + (static_cast<double>(max) - min) * t;
  const float lo = std::min(min, max), hi = std::max(min, max);
  // std::clamp requires ordered limits, hence lo and hi instead of the raw arguments; it keeps
  // rounding from pushing the result past an end.
  return std::clamp(static_cast<float>(r), lo, hi);
}

std::string Util::StrInsert(int index, std::string_view value, std::string_view insert) {
  // Byte offset of each code point start; continuation bytes are 10xxxxxx.
  std::vector<size_t> starts;
  // Counting the bytes that start a character gives the length in code points, without checking
  // that the text is valid UTF-8.
  for (size_t i = 0; i < value.size(); ++i)
    if ((static_cast<unsigned char>(value[i]) & 0xC0) != 0x80) starts.push_back(i);
  const int length = static_cast<int>(starts.size());
  // The check precedes the lookup in starts. Empty text has length 0, so only index 0 is accepted
  // and the result is the inserted text.
  if (index < 0 || index > length)
    throw std::out_of_range("StrInsert index " + std::to_string(index) + " outside 0.." + std::to_string(length));
  // The end position has no entry in starts and needs its own case. For "aéb" the starts are 0, 1
  // and 3, so index 2 inserts at byte 3, after the two-byte "é", and index 3 appends at byte 4.
  const size_t at = index == length ? value.size() : starts[index];
  std::string out;
  out.reserve(value.size() + insert.size());
  out.append(value.substr(0, at)).append(insert).append(value.substr(at));
  return out;
}

int64_t Util::GetTime() { return Clock::Now(); }
// A double holds whole numbers exactly up to 2^53, far above current millisecond counts, so no
// precision is lost.
double Util::GetTimestamp() { return static_cast<double>(Clock::Now()); }

void Util::CollectGarbage() {
  LuaClient* host = ScriptHost();
  if (host && host->hasState()) lua_gc(host->state()->L(), LUA_GCCOLLECT, 0);
}

void Util::ClearMemory() {
  // The script collection runs first, so that assets held only by dead script values can be
  // released before the unload looks for unreferenced ones.
  CollectGarbage();
  AssetBundle::UnloadUnusedAssets();
}

LuaFunction Util::GetLuaFunction(const std::string& name) {
  LuaClient* host = ScriptHost();
  // The empty LuaFunction tests false, which is how CallLuaFunction and InvokeLuaFunction detect a
  // miss. A caller that receives a real one disposes it after use, as they do.
  if (!host || !host->hasState()) return {};
  return host->state()->GetFunction(name);
}

bool Util::NetAvailable() { return Reachability::internetReachability() != NetworkReachability::NotReachable; }
bool Util::IsWifi() { return Reachability::internetReachability() == NetworkReachability::ViaLocalAreaNetwork; }

void Util::PlayMovie(const std::string& name) {
  Handheld::PlayFullScreenMovie(name, Color(0, 0, 0, 1), FullScreenMovieControlMode::CancelOnInput);
}

void Util::CopyText(std::string_view) {}

}  // namespace skiff::shell
