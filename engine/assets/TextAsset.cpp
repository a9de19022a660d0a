#include "engine/assets/TextAsset.h"

namespace skiff {
SKIFF_DEFINE_TYPE(TextAsset, Object::StaticType()) {
  t.describe("Raw bytes of a data file (Lua, JSON, text).");
  t.readOnly("text", &TextAsset::text, "The bytes read as UTF-8 text.");
  // Script strings hold any bytes, so the bytes cross as one string.
  t.readOnly(
      "bytes", +[](const TextAsset& a) { return std::string(a.bytes().begin(), a.bytes().end()); },
      "The raw bytes, as a string.");
}
}  // namespace skiff
