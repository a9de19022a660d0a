#include "shell/util/Util.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>

#include "engine/core/Clock.h"
#include "engine/core/Console.h"
#include "engine/device/Handheld.h"
#include "engine/device/Reachability.h"
#include "shell/core/AppConst.h"
#include "shell/ui/UIDebug.h"

namespace skiff::shell {
namespace {

// Nearest integer, halves to the even one; independent of the FPU mode.
double RoundHalfEven(double x) {
  const double f = std::floor(x);
  const double diff = x - f;
  if (diff > 0.5) return f + 1;
  if (diff < 0.5) return f;
  return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

std::string_view Trim(std::string_view s) {
  const char* ws = " \t\r\n\f\v";
  const size_t b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

int64_t ParseWhole(std::string_view text) {
  std::string_view s = Trim(text);
  if (s.size() > 1 && s[0] == '+' && s[1] != '-') s.remove_prefix(1);
  int64_t out = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  if (ec == std::errc::result_out_of_range && end == s.data() + s.size())
    throw std::out_of_range("number out of range: " + Quoted(text));
  if (s.empty() || ec != std::errc() || end != s.data() + s.size())
    throw std::invalid_argument("not a whole number: " + Quoted(text));
  return out;
}

double ParseDecimal(std::string_view text) {
  std::string_view s = Trim(text);
  if (s.size() > 1 && s[0] == '+' && s[1] != '-') s.remove_prefix(1);
  double out = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  if (ec == std::errc::result_out_of_range && end == s.data() + s.size())
    throw std::out_of_range("number out of range: " + Quoted(text));
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(out))
    throw std::invalid_argument("not a number: " + Quoted(text));
  return out;
}

// The value as a whole number within [lo, hi].
int64_t ToWhole(const Util::Value& value, int64_t lo, int64_t hi, const char* typeName) {
  auto range = [&](const std::string& shown) {
    return std::out_of_range(shown + " does not fit in " + typeName);
  };
  int64_t n = 0;
  if (std::holds_alternative<std::monostate>(value.v)) {
    n = 0;
  } else if (auto* b = std::get_if<bool>(&value.v)) {
    n = *b ? 1 : 0;
  } else if (auto* i = std::get_if<int64_t>(&value.v)) {
    n = *i;
  } else if (auto* d = std::get_if<double>(&value.v)) {
    if (std::isnan(*d)) throw std::invalid_argument(std::string("NaN is not a number for ") + typeName);
    const double r = RoundHalfEven(*d);
    // 2^63 is the first double beyond int64_t.
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) throw range(std::to_string(*d));
    n = static_cast<int64_t>(r);
  } else {
    n = ParseWhole(std::get<std::string>(value.v));
  }
  if (n < lo || n > hi) throw range(std::to_string(n));
  return n;
}

std::mt19937_64& Rng() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  return rng;
}

struct MemoryHooks {
  std::function<void()> collectGarbage;
  std::function<void()> unloadUnused;
};
MemoryHooks& memoryHooks() {
  static MemoryHooks h;
  return h;
}

}  // namespace

void Util::Log(std::string_view str) {
  if (AppConst::IsLogger) Console::Log(str);
}
void Util::LogWarning(std::string_view str) { Console::Warning(str); }
void Util::LogError(std::string_view str) { Console::Error(str); }
void Util::LogUI(std::string_view str) { UIDebug::Log(str); }

int Util::Int(const Value& value) {
  return static_cast<int>(
      ToWhole(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), "a 32-bit integer"));
}

int64_t Util::Long(const Value& value) {
  return ToWhole(value, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(),
                 "a 64-bit integer");
}

float Util::Float(const Value& value) {
  double d = 0;
  if (auto* b = std::get_if<bool>(&value.v)) d = *b ? 1 : 0;
  else if (auto* i = std::get_if<int64_t>(&value.v)) d = static_cast<double>(*i);
  else if (auto* x = std::get_if<double>(&value.v)) d = *x;
  else if (auto* s = std::get_if<std::string>(&value.v)) d = ParseDecimal(*s);
  if (std::isnan(d)) throw std::invalid_argument("NaN is not a number for a float");
  if (std::fabs(d) > std::numeric_limits<float>::max())
    throw std::out_of_range(std::to_string(d) + " does not fit in a float");
  // Single precision first, so the rounding sees the value a float holds.
  const double single = static_cast<float>(d);
  return static_cast<float>(RoundHalfEven(single * 100) / 100);
}

int Util::RandomInt(int min, int max) {
  if (min == max) return min;
  if (min < max) return std::uniform_int_distribution<int>(min, max - 1)(Rng());
  // Reversed bounds: max < r <= min.
  return std::uniform_int_distribution<int>(max + 1, min)(Rng());
}

float Util::Random(float min, float max) {
  // Drawing over whole steps reaches both ends exactly.
  const uint64_t steps = 1ull << 32;
  const uint64_t k = std::uniform_int_distribution<uint64_t>(0, steps)(Rng());
  const double t = static_cast<double>(k) / static_cast<double>(steps);
  const double r = static_cast<double>(min) + (static_cast<double>(max) - min) * t;
  const float lo = std::min(min, max), hi = std::max(min, max);
  return std::clamp(static_cast<float>(r), lo, hi);
}

std::string Util::StrInsert(int index, std::string_view value, std::string_view insert) {
  // Byte offset of each code point start; continuation bytes are 10xxxxxx.
  std::vector<size_t> starts;
  for (size_t i = 0; i < value.size(); ++i)
    if ((static_cast<unsigned char>(value[i]) & 0xC0) != 0x80) starts.push_back(i);
  const int length = static_cast<int>(starts.size());
  if (index < 0 || index > length)
    throw std::out_of_range("StrInsert index " + std::to_string(index) + " outside 0.." + std::to_string(length));
  const size_t at = index == length ? value.size() : starts[index];
  std::string out;
  out.reserve(value.size() + insert.size());
  out.append(value.substr(0, at)).append(insert).append(value.substr(at));
  return out;
}

int64_t Util::GetTime() { return Clock::Now(); }
double Util::GetTimestamp() { return static_cast<double>(Clock::Now()); }

void Util::SetMemoryHooks(std::function<void()> collectGarbage, std::function<void()> unloadUnused) {
  memoryHooks() = {std::move(collectGarbage), std::move(unloadUnused)};
}

void Util::CollectGarbage() {
  auto collect = memoryHooks().collectGarbage;  // a copy: the hook may replace the hooks
  if (collect) collect();
}

void Util::ClearMemory() {
  CollectGarbage();
  auto unload = memoryHooks().unloadUnused;
  if (unload) unload();
}

bool Util::NetAvailable() { return Reachability::internetReachability() != NetworkReachability::NotReachable; }
bool Util::IsWifi() { return Reachability::internetReachability() == NetworkReachability::ViaLocalAreaNetwork; }

void Util::PlayMovie(const std::string& name) {
  Handheld::PlayFullScreenMovie(name, Color(0, 0, 0, 1), FullScreenMovieControlMode::CancelOnInput);
}

void Util::CopyText(std::string_view) {}

}  // namespace skiff::shell
