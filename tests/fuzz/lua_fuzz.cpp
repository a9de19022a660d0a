// Script calls into the host: each input becomes a chunk of calls of bound
// members (methods, static functions, property reads and writes) with
// arguments of every kind, live and destroyed objects among them. Every
// call is protected; none may crash or upset a sanitizer.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/lua/LuaState.h"
#include "engine/ui/Image.h"
#include "tests/fuzz/FuzzEngine.h"

namespace {
using namespace skiff;

struct Member {
  std::string call;  // a Lua expression prefix, completed with arguments
  bool property = false;
};

// Members that leave the process or write files are not called.
bool Unsafe(const std::string& name) {
  for (const char* bad : {"File", "Folder", "Quit", "Save", "Delete", "LoadScene", "ExitGame", "RepairGame", "Startup",
                          "Restart", "Initialize", "PlayMovie", "Directory", "Zip", "Clear"})
    if (name.find(bad) != std::string::npos) return true;
  return false;
}

std::vector<Member>& Members() {
  static std::vector<Member> members = [] {
    std::vector<Member> out;
    for (const TypeInfo* t : TypeRegistry::Instance().All()) {
      if (t->isEnum) continue;
      for (const ScriptMethod& m : t->methods) {
        if (Unsafe(m.name)) continue;
        out.push_back({m.isStatic ? t->name + "." + m.name + "(" : "obj:" + m.name + "(", false});
      }
      for (const ScriptProperty& p : t->properties) {
        if (Unsafe(p.name)) continue;
        out.push_back({(p.isStatic ? t->name : std::string("obj")) + "." + p.name, true});
      }
    }
    return out;
  }();
  return members;
}

const char* const ARGS[] = {"nil",
                            "true",
                            "false",
                            "0",
                            "-1",
                            "2.5",
                            "1e308",
                            "-0/0",
                            "''",
                            "'x'",
                            "string.rep('a', 300)",
                            "Vector3(1, 2, 3)",
                            "Vector2(0, 0)",
                            "Color(1, 1, 1)",
                            "{}",
                            "{1, 2, 3}",
                            "go",
                            "img",
                            "dead",
                            "null",
                            "Image",
                            "SceneObject",
                            "function() end",
                            "function() error('cb') end",
                            "2147483648",
                            "-2147483649"};
const char* const TARGETS[] = {"go", "img", "go.transform", "dead", "null", "Vector3(1, 2, 3)"};

LuaState& State() {
  static LuaState* lua = [] {
    fuzz::SharedEngine();
    auto* state = new LuaState();
    SceneObject* go = SceneObject::Create("Fuzz", nullptr, true);
    state->Bind(go);
    lua_State* L = state->L();
    LuaPush(L, go);
    lua_setglobal(L, "go");
    LuaPush(L, go->AddComponent<Image>());
    lua_setglobal(L, "img");
    SceneObject* doomed = SceneObject::Create("Doomed");
    LuaPush(L, doomed);
    lua_setglobal(L, "dead");
    DestroyImmediate(doomed);
    return state;
  }();
  return *lua;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LuaState& lua = State();
  const auto& members = Members();
  std::string code;
  size_t at = 0;
  auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
  while (at + 3 <= size && code.size() < 20000) {
    const Member& m = members[(size_t(next()) << 8 | next()) % members.size()];
    const std::string target = TARGETS[next() % (sizeof TARGETS / sizeof *TARGETS)];
    std::string call = m.call;
    if (call.rfind("obj", 0) == 0) call = target + call.substr(3);
    const uint8_t shape = next();
    if (m.property && (shape & 1)) {
      code += "pcall(function() " + call + " = " + ARGS[next() % (sizeof ARGS / sizeof *ARGS)] + " end)\n";
    } else if (m.property) {
      code += "pcall(function() return " + call + " end)\n";
    } else {
      std::string args;
      for (int i = 0; i < (shape >> 5); ++i)
        args += std::string(i ? ", " : "") + ARGS[next() % (sizeof ARGS / sizeof *ARGS)];
      code += "pcall(function() return " + call + args + ") end)\n";
    }
  }
  lua.DoString(code, "=fuzz");
  lua_gc(lua.L(), LUA_GCCOLLECT, 0);
  fuzz::SharedEngine().Step(0.02f);
  return 0;
}

// Memory that only Lua values point at (library buffers owned by userdata)
// lives in LuaJIT's own allocator, which the leak checker cannot scan: it
// would report every such buffer. Address errors are still caught.
extern "C" int __lsan_is_turned_off() { return 1; }
