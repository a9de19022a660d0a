/*
 * Steps through the configured entries, driven by the armature's own events. OnStart subscribes to
 * the complete event and plays entry 0; each completion then moves the index on, wrapping at the
 * end, and plays again. The listener captures this object, so OnDestroy has to take it off the
 * armature. The ScriptArg functions at the end carry entries to and from Lua tables, with
 * ReadEntry serving both the check and the read.
 */
#include "shell/util/AnimationSequence.h"

#include <cmath>
#include <limits>

#include "engine/core/Console.h"
#include "engine/lua/LuaBinding.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(AnimationSequence, Behaviour::StaticType()) {
  t.describe("Plays the armature's animations one after another, starting over after the last.");
  t.field("configs", &AnimationSequence::configs, "The animations to play, each with its number of rounds.");
  t.method("Replay", &AnimationSequence::Replay, "Starts again from the first entry.");
  t.readOnly("index", &AnimationSequence::index, "The entry playing now.");
}

namespace {
// The raw field `key` of the table at `at` on top of the stack (no
// metamethod runs).
void RawField(lua_State* L, int at, const char* key) {
  lua_pushstring(L, key);
  lua_rawget(L, at);
}

// Whether the table at `at` is an entry; its name and play count when it is.
bool ReadEntry(const ScriptStack& s, int i, AnimationSequenceConfig* out) {
  const auto* lua = dynamic_cast<const LuaStack*>(&s);
  if (!lua || s.TypeAt(i) != ScriptType::Table) return false;
  lua_State* L = lua->state();
  // Made absolute before anything is pushed; a relative index would point at another slot after
  // the first RawField.
  const int at = lua->Abs(i);
  if (!lua_checkstack(L, 2)) return false;
  RawField(L, at, "name");
  RawField(L, at, "times");
  // The exact type is compared because lua_isstring would accept numbers too.
  bool fits = lua_type(L, -2) == LUA_TSTRING;
  double times = 1;
  if (lua_type(L, -1) == LUA_TNUMBER) {
    times = lua_tonumber(L, -1);
    // The truncation test refuses 1.5 and NaN, and the range test refuses infinities. Both must
    // pass before the cast below, which is undefined for a double that does not fit an int.
    fits = fits && std::trunc(times) == times && times >= std::numeric_limits<int>::min() &&
           times <= std::numeric_limits<int>::max();
  } else if (!lua_isnil(L, -1)) {
    fits = false;
  }
  if (fits && out) {
    size_t n = 0;
    // Copied before the pop, as Lua vouches for the pointer only while the string is on the stack.
    const char* name = lua_tolstring(L, -2, &n);
    out->name.assign(name, n);
    out->times = static_cast<int>(times);
  }
  lua_pop(L, 2);
  return fits;
}
}  // namespace

void AnimationSequence::OnStart() {
  mIndex = 0;
  Armature* a = GetComponent<Armature>();
  mArmature = a;
  if (!a) return;
  mListener = a->AddEventListener(Armature::COMPLETE, [this](const ArmatureEvent&) { OnComplete(); });
  PlayCurrent();
}

void AnimationSequence::OnComplete() {
  // The list may have been emptied since the last round; the modulo below would then divide by
  // zero.
  if (IsDestroyed() || configs.empty()) return;
  // With three entries the index runs 0, 1, 2 and then (2 + 1) % 3 = 0.
  mIndex = (mIndex + 1) % static_cast<int>(configs.size());
  PlayCurrent();
}

void AnimationSequence::Replay() {
  mIndex = 0;
  PlayCurrent();
}

void AnimationSequence::PlayCurrent() {
  Armature* a = mArmature.get();
  if (!a) return;
  // Reached with an empty list, where even index 0 is outside, or when the list has shrunk below
  // the index.
  if (mIndex < 0 || mIndex >= static_cast<int>(configs.size())) {
    Console::Error("AnimationSequence " + gameObject()->name() + ": entry " + std::to_string(mIndex) + " outside the " +
                   std::to_string(configs.size()) + " configured");
    return;
  }
  const AnimationSequenceConfig& c = configs[mIndex];
  a->Play(c.name, c.times);
}

void AnimationSequence::OnDestroy() {
  if (Armature* a = mArmature.get()) a->RemoveEventListener(mListener);
  mArmature.reset();
  mListener = 0;
}

}  // namespace skiff::shell

namespace skiff {
bool ScriptArg<shell::AnimationSequenceConfig>::Fits(const ScriptStack& s, int i) {
  return shell::ReadEntry(s, i, nullptr);
}

// A value that does not fit yields the default entry: an empty name and times 1.
shell::AnimationSequenceConfig ScriptArg<shell::AnimationSequenceConfig>::Get(const ScriptStack& s, int i) {
  shell::AnimationSequenceConfig c;
  shell::ReadEntry(s, i, &c);
  return c;
}

void ScriptArg<shell::AnimationSequenceConfig>::Push(ScriptStack& s, const shell::AnimationSequenceConfig& v) {
  auto* lua = dynamic_cast<LuaStack*>(&s);
  if (!lua) return s.PushNil();
  lua_State* L = lua->state();
  lua_createtable(L, 0, 2);
  lua_pushstring(L, "name");
  lua_pushlstring(L, v.name.data(), v.name.size());
  lua_rawset(L, -3);
  lua_pushstring(L, "times");
  lua_pushnumber(L, v.times);
  // Each rawset pops its key and value, leaving just the new table on the stack.
  lua_rawset(L, -3);
}
}  // namespace skiff
