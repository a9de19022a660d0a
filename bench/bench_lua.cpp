// bench_lua: the script binding against the raw LuaJIT C API, in one run.
//   a  host -> script: LuaFunction::Call(x, y) vs lua_rawgeti + lua_pcall
//   b  script -> host static method with two numbers vs a bare lua_CFunction
//   c  reading a float field of a host object vs a lua_CFunction returning
//      a number
//   d  creating and dropping 1e6 Vector3 values: memory after collection
// Prints each median of 7 runs (the two sides in turns) and binding / raw
// (goals: a <= 1.3, b <= 1.5, c <= 2.0; d: no growth).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/lua/LuaState.h"
#include "engine/resources/EngineTypes.h"

namespace skiff {

class BenchMath {
  SKIFF_STATIC_CLASS(BenchMath)
 public:
  static double Add(double a, double b) { return a + b; }
};
SKIFF_DEFINE_STATIC_CLASS(BenchMath) { t.staticMethod("Add", &BenchMath::Add, "a + b"); }

class BenchProbe : public Behaviour {
  SKIFF_OBJECT(BenchProbe)
 public:
  float speed = 2.5f;
};
SKIFF_DEFINE_TYPE(BenchProbe, Behaviour::StaticType()) { t.field("speed", &BenchProbe::speed, "a float field"); }

}  // namespace skiff

namespace {
using Clock = std::chrono::steady_clock;
constexpr int N = 2'000'000;

double Seconds(const std::function<void()>& run) {
  const auto start = Clock::now();
  run();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The medians of 7 runs of each, taken in turns, so that a change in the
// machine's load weighs on both sides alike.
std::pair<double, double> Medians(const std::function<void()>& ours, const std::function<void()>& raw) {
  std::vector<double> a, b;
  for (int i = 0; i < 7; ++i) {
    a.push_back(Seconds(ours));
    b.push_back(Seconds(raw));
  }
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return {a[a.size() / 2], b[b.size() / 2]};
}

int RawAdd(lua_State* L) {
  lua_pushnumber(L, lua_tonumber(L, 1) + lua_tonumber(L, 2));
  return 1;
}

int RawSpeed(lua_State* L) {
  lua_pushnumber(L, 2.5);
  return 1;
}

void RunLua(lua_State* L, const char* code) {
  if (luaL_dostring(L, code) != 0) std::fprintf(stderr, "bench_lua: %s\n", lua_tostring(L, -1));
}

bool Report(const char* name, double ours, double raw, double goal) {
  const double ratio = ours / raw;
  std::printf("%s: binding %.3f s, raw %.3f s; binding/raw = %.2f (goal <= %.1f: %s)\n", name, ours, raw, ratio, goal,
              ratio <= goal ? "met" : "MISSED");
  return ratio <= goal;
}
}  // namespace

int main(int argc, char** argv) {
  using namespace skiff;
  // bench_lua [abcd]: which parts to run (default all).
  const std::string parts = argc > 1 ? argv[1] : "abcd";
  auto wanted = [&](char part) { return parts.find(part) != std::string::npos; };
  RegisterEngineTypes();
  BenchMath::StaticType();
  BenchProbe::StaticType();
  EngineOptions options;
  options.persistentDataPath = options.streamingAssetsPath = "/tmp";
  Engine engine(options);
  SceneObject* owner = SceneObject::Create("Bench");
  auto* probe = owner->AddComponent<BenchProbe>();

  LuaState lua;
  lua.Bind(owner);
  lua_State* L = lua.L();
  LuaPush(L, probe);
  lua_setglobal(L, "probe");
  lua_pushcfunction(L, &RawAdd);
  lua_setglobal(L, "raw_add");
  lua_pushcfunction(L, &RawSpeed);
  lua_setglobal(L, "raw_speed");
  RunLua(L, "function two(a, b) return a end");

  bool ok = true;
  if (wanted('a')) {
    // a: host -> script
    LuaFunction two = lua.GetFunction("two");

    lua_getglobal(L, "two");
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    const auto [ourCall, rawCall] = Medians(
        [&] {
          for (int i = 0; i < N; ++i) two.Call(1.0 * i, 2.0);
        },
        [&] {
          for (int i = 0; i < N; ++i) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
            lua_pushnumber(L, 1.0 * i);
            lua_pushnumber(L, 2.0);
            if (lua_pcall(L, 2, 0, 0) != 0) lua_pop(L, 1);
          }
        });
    ok &= Report("a host-to-script call, two numbers", ourCall, rawCall, 1.3);
    two.Dispose();
  }

  // b: script -> host static method
  RunLua(L,
         "function loop_ours(n) local add = BenchMath.Add for i = 1, n do add(i, 2) end end "
         "function loop_raw(n) local add = raw_add for i = 1, n do add(i, 2) end end "
         "function read_ours(n) local p, v = probe for i = 1, n do v = p.speed end end "
         "function read_raw(n) local f, p, v = raw_speed, probe for i = 1, n do v = f(p) end end");
  auto loops = [&](const char* ours, const char* raw) {
    auto loop = [L](const char* fn) {
      return [L, fn] {
        lua_getglobal(L, fn);
        lua_pushnumber(L, N);
        if (lua_pcall(L, 1, 0, 0) != 0) lua_pop(L, 1);
      };
    };
    return Medians(loop(ours), loop(raw));
  };
  if (wanted('b')) {
    const auto [ours, raw] = loops("loop_ours", "loop_raw");
    ok &= Report("b script-to-host static method, two numbers", ours, raw, 1.5);
  }
  if (wanted('c')) {
    const auto [ours, raw] = loops("read_ours", "read_raw");
    ok &= Report("c reading a float field of a host object", ours, raw, 2.0);
  }
  if (!wanted('d')) return ok ? 0 : 1;

  // d: value types leave nothing behind
  RunLua(L,
         "collectgarbage('collect') before = collectgarbage('count') "
         "for i = 1, 1000000 do local v = Vector3(i, 2, 3) + Vector3.one end "
         "collectgarbage('collect') after = collectgarbage('count')");
  lua_getglobal(L, "before");
  lua_getglobal(L, "after");
  const double before = lua_tonumber(L, -2), after = lua_tonumber(L, -1);
  lua_pop(L, 2);
  const bool flat = after <= before + 64;
  std::printf("d 1e6 Vector3 created and dropped: %.0f KiB before, %.0f KiB after collection (%s)\n", before, after,
              flat ? "flat: met" : "GREW: MISSED");
  ok &= flat;
  return ok ? 0 : 1;
}
