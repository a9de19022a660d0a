#pragma once
// What the pb module's functions share inside one Lua state: the options,
// the reusable encode buffer and the slots of the module's environment
// table. Everything here is trivially destructible: these objects sit in
// frames that a Lua error may unwind.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include <lua.hpp>

#include "engine/lua/ext/PbSchema.h"

namespace skiff::pb {

enum class DefaultsMode : uint8_t { Auto, None, Use, Metatable };
enum class Int64Mode : uint8_t { Number, String, Hex };

struct PbOptions {
  bool enumAsName = true;
  Int64Mode int64 = Int64Mode::Number;
  DefaultsMode defaults = DefaultsMode::Auto;
  bool hooks = false;
  bool encodeHooks = false;
  bool encodeDefaults = false;
  bool decodeDefaultArray = false;
  bool encodeOrder = false;  // output is always in field-number order; kept for scripts that set it
  bool decodeDefaultMessage = false;
};

// Sets one option by its pb.option name; false for an unknown name.
bool SetOption(PbOptions& options, const char* name);

// Growable byte buffer; the owner frees it. `busy` is set while an encode
// writes into it or a decode reads it: its methods then refuse to change it.
struct PbBuffer {
  uint8_t* data = nullptr;
  size_t size = 0;
  size_t cap = 0;
  bool busy = false;
  bool Reserve(size_t extra);
  void Free();
};

// Slots of the module environment table (the fenv of the context userdata).
enum EnvSlot : int {
  ENV_STATE = 1,        // the current state userdata (nil when detached)
  ENV_USER_DEFAULTS,    // type name -> table given to pb.defaults
  ENV_CACHED_DEFAULTS,  // type name -> defaults built from the schema
  ENV_METATABLES,       // type name -> {__index = defaults}
  ENV_HOOKS,            // type name -> decode hook
  ENV_ENCODE_HOOKS,     // type name -> encode hook
  ENV_ARRAY_MT,         // metatable of decoded repeated fields ("*array")
  ENV_MAP_MT,           // metatable of decoded maps ("*map")
  ENV_COUNT = ENV_MAP_MT,
};

struct PbContext {
  PbOptions options;
  PbBuffer buffer;
  bool bufferBusy = false;
  bool hasArrayMt = false;
  bool hasMapMt = false;
};

// One schema database; a userdata whose fenv is the array of its strings.
struct PbState {
  PbSchema schema;
  int busy = 0;  // running decodes and encodes (their hooks may call back)
  size_t synced = 0;
  uint32_t generation = 0;
};

// An error built inside the decoder or encoder, raised once they returned.
struct PbError {
  char text[256];        // set whenever a call fails
  bool onStack = false;  // a hook failed: its error value is on top of the stack
};

static_assert(std::is_trivially_destructible_v<PbOptions>);
static_assert(std::is_trivially_destructible_v<PbBuffer>);
static_assert(std::is_trivially_destructible_v<PbContext>);
static_assert(std::is_trivially_destructible_v<PbError>);

}  // namespace skiff::pb
