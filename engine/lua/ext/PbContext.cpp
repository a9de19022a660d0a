/*
 * Maps option names to changes of a PbOptions and manages the memory behind a PbBuffer. The two
 * halves share no state. A writer calls Reserve before adding bytes and advances size itself,
 * since Reserve changes only the storage and cap.
 */
#include "engine/lua/ext/PbContext.h"

#include <cstdlib>
#include <cstring>

namespace skiff::pb {

bool SetOption(PbOptions& o, const char* name) {
  struct Entry {
    const char* name;
    void (*apply)(PbOptions&);
  };
  // Several names write the same field, so the last call wins: use_default_values followed by
  // no_default_metatable leaves defaults at None.
  static const Entry ENTRIES[] = {
      {"enum_as_name", [](PbOptions& o) { o.enumAsName = true; }},
      {"enum_as_value", [](PbOptions& o) { o.enumAsName = false; }},
      {"int64_as_number", [](PbOptions& o) { o.int64 = Int64Mode::Number; }},
      {"int64_as_string", [](PbOptions& o) { o.int64 = Int64Mode::String; }},
      {"int64_as_hexstring", [](PbOptions& o) { o.int64 = Int64Mode::Hex; }},
      {"auto_default_values", [](PbOptions& o) { o.defaults = DefaultsMode::Auto; }},
      {"no_default_values", [](PbOptions& o) { o.defaults = DefaultsMode::None; }},
      {"use_default_values", [](PbOptions& o) { o.defaults = DefaultsMode::Use; }},
      {"use_default_metatable", [](PbOptions& o) { o.defaults = DefaultsMode::Metatable; }},
      {"no_default_metatable", [](PbOptions& o) { o.defaults = DefaultsMode::None; }},
      {"enable_hooks", [](PbOptions& o) { o.hooks = true; }},
      {"disable_hooks", [](PbOptions& o) { o.hooks = false; }},
      {"enable_enchooks", [](PbOptions& o) { o.encodeHooks = true; }},
      {"disable_enchooks", [](PbOptions& o) { o.encodeHooks = false; }},
      {"encode_default_values", [](PbOptions& o) { o.encodeDefaults = true; }},
      {"no_encode_default_values", [](PbOptions& o) { o.encodeDefaults = false; }},
      {"decode_default_array", [](PbOptions& o) { o.decodeDefaultArray = true; }},
      {"no_decode_default_array", [](PbOptions& o) { o.decodeDefaultArray = false; }},
      {"encode_order", [](PbOptions& o) { o.encodeOrder = true; }},
      {"no_encode_order", [](PbOptions& o) { o.encodeOrder = false; }},
      {"decode_default_message", [](PbOptions& o) { o.decodeDefaultMessage = true; }},
      {"no_decode_default_message", [](PbOptions& o) { o.decodeDefaultMessage = false; }},
  };
  for (const Entry& e : ENTRIES) {
    if (std::strcmp(e.name, name) == 0) {
      e.apply(o);
      return true;
    }
  }
  return false;
}

bool PbBuffer::Reserve(size_t extra) {
  if (cap - size >= extra) return true;
  // Keeps size + extra within SIZE_MAX / 2, so neither the sum nor the doubling below can wrap.
  if (extra > SIZE_MAX / 2 - size) return false;
  size_t want = size + extra;
  // With size 250, cap 256 and extra 600, want is 850 and next goes from 512 to 1024.
  size_t next = cap < 256 ? 256 : cap * 2;
  while (next < want) next *= 2;
  // A failed realloc leaves the old block valid, so data is replaced only after the check.
  auto* grown = static_cast<uint8_t*>(std::realloc(data, next));
  if (!grown) return false;
  data = grown;
  cap = next;
  return true;
}

// The buffer is empty but usable afterwards: Reserve can grow it again, and a second Free does
// nothing.
void PbBuffer::Free() {
  std::free(data);
  data = nullptr;
  size = cap = 0;
}

}  // namespace skiff::pb
