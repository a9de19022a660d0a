// Script calls into the host: each input becomes a chunk of statements run
// in a real script host (a LuaClient): calls of bound members (methods,
// static functions, property reads and writes) with arguments of every
// kind, live and destroyed objects among them; the binding's metamethods
// called with foreign arguments; coroutines that wait, are resumed by hand
// or stopped; callbacks handed over from inside them. Every statement is
// protected; none may crash or upset a sanitizer. A host its scripts
// destroyed is built anew for the next input.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/lua/LuaBuiltinScripts.h"
#include "engine/lua/LuaClient.h"
#include "engine/ui/Image.h"
#include "tests/fuzz/FuzzEngine.h"

namespace {
using namespace skiff;

class MemoryLoader : public LuaFileLoader {
 public:
  std::optional<std::string> ReadFile(const std::string& name) override {
    for (const auto& [file, text] : BuiltinScripts())
      if (file == name) return text;
    return std::nullopt;
  }
};

class FuzzHost : public LuaClient {
 public:
  void Boot() {
    StartState();
    StartLooper();
  }

 protected:
  std::unique_ptr<LuaFileLoader> InitLoader() override { return std::make_unique<MemoryLoader>(); }
};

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

template <class T, size_t N>
const T& Pick(const T (&options)[N], uint8_t b) {
  return options[b % N];
}

const char* const ARGS[] = {"nil",
                            "true",
                            "false",
                            "0",
                            "-1",
                            "2.5",
                            "1e308",
                            "-0/0",
                            "1/0",
                            "''",
                            "'x'",
                            "string.rep('a', 300)",
                            "Vector3(1, 2, 3)",
                            "Vector2(0, 0)",
                            "Color(1, 1, 1)",
                            "RectOffset(1, 2, 3, 4)",
                            "{}",
                            "{1, 2, 3}",
                            "raising",
                            "go",
                            "img",
                            "dead",
                            "null",
                            "client",
                            "io.stdout",
                            "co",
                            "Image",
                            "SceneObject",
                            "function() end",
                            "function() error('cb') end",
                            "function(...) Yield() end",
                            "function() coroutine.resume(co) end",
                            "2147483648",
                            "-2147483649",
                            "2^63"};
const char* const TARGETS[] = {"go", "img", "go.transform", "dead", "null", "client", "Vector3(1, 2, 3)"};
// Things whose metatables the scripts may borrow.
const char* const OWNERS[] = {"go", "img", "client", "null", "Vector3()", "Color()", "Quaternion()", "RectOffset()"};
const char* const METAMETHODS[] = {"__index", "__newindex", "__tostring", "__eq",  "__add",
                                   "__sub",   "__mul",      "__div",      "__unm", "__call"};
const char* const KEYS[] = {"'name'", "'x'", "'left'", "'transform'", "'GetComponent'", "'enabled'", "1", "nil"};
// Coroutine statements; `co` is the latest coroutine.
const char* const COROUTINES[] = {
    "co = StartCoroutine(function() WaitForSeconds(0.01) %s end)",
    "co = StartCoroutine(function() Yield() %s; WaitForEndOfFrame() %s end)",
    "co = StartCoroutine(function() WaitForFixedUpdate() %s; coroutine.yield() %s end)",
    "co = coroutine.create(function() %s; Yield() %s end); coroutine.resume(co)",
    "co = coroutine.wrap(function() %s; WaitForSeconds(0) %s end); co(); co = nil",
    "coroutine.resume(co)",
    "StopCoroutine(co)",
    "StartCoroutine(function() %s end)",
};

struct Host {
  ObjectRef<FuzzHost> host;
  ObjectRef<SceneObject> go;
};

// The host and the objects the scripts see, built again when the scripts
// destroyed the host.
FuzzHost* TheHost() {
  static Host h;
  if (FuzzHost* host = h.host.get(); host && !host->IsDestroyed() && host->hasState()) return host;
  fuzz::SharedEngine();
  if (!h.go.get() || h.go->IsDestroyed()) h.go = ObjectRef<SceneObject>(SceneObject::Create("Fuzz", nullptr, true));
  SceneObject* owner = SceneObject::Create("FuzzHost", nullptr, true);
  auto* host = owner->AddComponent<FuzzHost>();
  host->Boot();
  h.host = ObjectRef<FuzzHost>(host);
  lua_State* L = host->state()->L();
  LuaPush(L, h.go.get());
  lua_setglobal(L, "go");
  auto* img = h.go->GetComponent<Image>();
  LuaPush(L, img ? img : h.go->AddComponent<Image>());
  lua_setglobal(L, "img");
  LuaPush(L, static_cast<Object*>(host));
  lua_setglobal(L, "client");
  SceneObject* doomed = SceneObject::Create("Doomed");
  LuaPush(L, doomed);
  lua_setglobal(L, "dead");
  DestroyImmediate(doomed);
  host->state()->DoString(
      "raising = setmetatable({1, 2}, {__index = function() error('idx') end, "
      "__len = function() error('len') end})",
      "=fuzz");
  return host;
}

// One statement from the input, `depth` levels into coroutine bodies.
std::string Statement(uint8_t (*next)(void*), void* at, int depth) {
  const auto& members = Members();
  const uint8_t shape = next(at);
  switch (shape % 8) {
    case 0: {  // a metamethod called with anything
      std::string args = Pick(ARGS, next(at));
      for (int i = 0; i < (shape >> 6); ++i) args += std::string(", ") + Pick(KEYS, next(at));
      return std::string("debug.getmetatable(") + Pick(OWNERS, next(at)) + ")." + Pick(METAMETHODS, next(at)) + "(" +
             args + ", " + Pick(ARGS, next(at)) + ")";
    }
    case 1: {  // a coroutine step, with statements inside
      std::string text = Pick(COROUTINES, next(at));
      for (size_t p; (p = text.find("%s")) != std::string::npos;)
        text.replace(p, 2, depth < 2 ? "pcall(function() " + Statement(next, at, depth + 1) + " end)" : "");
      return text;
    }
    default: {  // a member
      const Member& m = members[(size_t(next(at)) << 8 | next(at)) % members.size()];
      std::string call = m.call;
      if (call.rfind("obj", 0) == 0) call = Pick(TARGETS, next(at)) + call.substr(3);
      if (m.property && (shape & 0x10)) return call + " = " + Pick(ARGS, next(at));
      if (m.property) return "return " + call;
      std::string args;
      for (int i = 0; i < (shape >> 5); ++i) args += std::string(i ? ", " : "") + Pick(ARGS, next(at));
      return "return " + call + args + ")";
    }
  }
}

struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
};

uint8_t Next(void* p) {
  auto* in = static_cast<Input*>(p);
  return in->at < in->size ? in->data[in->at++] : 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzHost* host = TheHost();
  Input in{data, size};
  std::string code;
  while (in.at + 3 <= size && code.size() < 20000) code += "pcall(function() " + Statement(&Next, &in, 0) + " end)\n";
  host->state()->DoString(code, "=fuzz");
  if (host->hasState()) lua_gc(host->state()->L(), LUA_GCCOLLECT, 0);
  fuzz::SharedEngine().Step(0.02f);
  return 0;
}

// Memory that only Lua values point at (library buffers owned by userdata)
// lives in LuaJIT's own allocator, which the leak checker cannot scan: it
// would report every such buffer. Address errors are still caught.
extern "C" int __lsan_is_turned_off() { return 1; }
