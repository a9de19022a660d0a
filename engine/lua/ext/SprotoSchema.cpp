/*
 * Parses a binary schema into types and protocols that refer to each other by plain pointers. Load
 * runs Build, which works in a fixed order: read all types with raw indexes and tags, index their
 * names, sort each type's fields, link fields to their types, then read and resolve the protocols.
 * The order matters because pointers and name views refer to elements of the vectors, which must
 * not grow or be reordered afterwards. The first failing step puts a message in the error string
 * and stops the load, and the partly built schema is discarded.
 */
#include "engine/lua/ext/SprotoSchema.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/lua/ext/SprotoWire.h"

namespace skiff {

namespace {

constexpr int MAX_DIGITS = 18;  // 10^18 still fits a signed 64-bit integer
constexpr int64_t MAX_FN = 0xFFFF;

// Copies the bytes, so the schema does not depend on the input buffer after loading. An inline
// value is refused, since strings live in the data part.
bool ReadString(const SprotoWireValue& v, std::string& out) {
  if (v.isInline) return false;
  out.assign(reinterpret_cast<const char*>(v.data), v.size);
  return true;
}

bool ReadBool(const SprotoWireValue& v, bool& out) {
  if (!v.isInline) return false;
  out = v.value != 0;
  return true;
}

// Calls fn(data, size) for every element of a struct array chunk.
template <typename Fn>
bool ForEachElement(const SprotoWireValue& v, Fn&& fn) {
  if (v.isInline) return false;
  const uint8_t* p = v.data;
  size_t left = v.size;
  // Each element is a 4-byte length followed by that many bytes. A chunk of 11 bytes holding
  // lengths 3 and 0 takes 7 bytes, then 4, and ends exactly at zero. An empty chunk succeeds
  // without calling fn.
  while (left > 0) {
    if (left < 4) return false;
    const size_t len = sprotowire::Get32(p);
    // Comparing against what remains, rather than adding 4 to len, keeps a huge length from
    // wrapping around.
    if (left - 4 < len) return false;
    if (!fn(p + 4, len)) return false;
    p += 4 + len;
    left -= 4 + len;
  }
  return true;
}

}  // namespace

std::unique_ptr<SprotoSchema> SprotoSchema::Load(const uint8_t* data, size_t size, std::string& error) noexcept {
  try {
    auto schema = std::make_unique<SprotoSchema>();
    if (!schema->Build(data, size, error)) return nullptr;
    return schema;
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = "out of memory";
  }
  return nullptr;
}

bool SprotoSchema::Build(const uint8_t* data, size_t size, std::string& error) {
  SprotoWire group;
  if (!group.Open(data, size)) {
    error = "truncated group";
    return false;
  }
  // Read only after Open has accepted the buffer.
  const int entries = sprotowire::Get16(data);
  if (entries == 0 || entries > 2) {
    error = "a group has one or two entries";
    return false;
  }
  SprotoWireValue v;
  SprotoWireValue typeArray, protocolArray;
  bool haveTypes = false, haveProtocols = false;
  while (group.Next(v)) {
    if (v.tag == 0 && !v.isInline) {
      typeArray = v;
      haveTypes = true;
    } else if (v.tag == 1 && !v.isInline) {
      protocolArray = v;
      haveProtocols = true;
    } else {
      error = "unexpected group entry";
      return false;
    }
  }
  if (haveTypes && !ForEachElement(typeArray, [&](const uint8_t* p, size_t n) { return ReadType(p, n, error); })) {
    // A failing callback has already set a specific message. If it is still empty, the chunk's own
    // framing was broken.
    if (error.empty()) error = "truncated type array";
    return false;
  }
  for (size_t i = 0; i < mTypes.size(); ++i) {
    // The map keys are views of the names inside mTypes, so this waits until every type has been
    // read: a growing vector would move the strings.
    if (!mTypeByName.emplace(mTypes[i].name, i).second) {
      error = "duplicate type " + mTypes[i].name;
      return false;
    }
  }
  // Keys point into other types: every type is sorted before any is linked.
  for (auto& type : mTypes) {
    if (!SortType(type, error)) return false;
  }
  for (auto& type : mTypes) {
    if (!LinkType(type, error)) return false;
  }
  // Protocols come last because their type indexes are checked against the finished type list and
  // turned into pointers straight away.
  if (haveProtocols &&
      !ForEachElement(protocolArray, [&](const uint8_t* p, size_t n) { return ReadProtocol(p, n, error); })) {
    if (error.empty()) error = "truncated protocol array";
    return false;
  }
  return ResolveProtocols(error);
}

bool SprotoSchema::ReadType(const uint8_t* data, size_t size, std::string& error) {
  SprotoWire wire;
  if (!wire.Open(data, size)) {
    error = "truncated type";
    return false;
  }
  SprotoType& type = mTypes.emplace_back();
  SprotoWireValue v;
  bool named = false;
  while (wire.Next(v)) {
    if (v.tag == 0) {
      named = ReadString(v, type.name) && !type.name.empty();
      // A missing, inline or empty name leaves named false, and the check after the loop reports
      // it.
      if (!named) break;
    } else if (v.tag == 1) {
      if (!ForEachElement(v, [&](const uint8_t* p, size_t n) { return ReadField(p, n, type, error); })) {
        if (error.empty()) error = "truncated field array in type " + type.name;
        return false;
      }
    }
  }
  if (!named) {
    error = "a type without a name";
    return false;
  }
  return true;
}

bool SprotoSchema::ReadField(const uint8_t* data, size_t size, SprotoType& type, std::string& error) {
  SprotoWire wire;
  if (!wire.Open(data, size)) {
    error = "truncated field";
    return false;
  }
  SprotoField& f = type.fields.emplace_back();
  // typeValue depends on buildin: a type index when there is no built-in type, the decimal digits
  // for an integer, or a sub-type for a string. It can only be interpreted after the loop, when
  // both are known. -1 means absent.
  int64_t buildin = -1, typeValue = -1;
  bool ok = true;
  SprotoWireValue v;
  while (ok && wire.Next(v)) {
    switch (v.tag) {
      case 0:
        ok = ReadString(v, f.name) && !f.name.empty();
        break;
      case 1:
        ok = SprotoWire::ReadInteger(v, buildin);
        break;
      case 2:
        ok = SprotoWire::ReadInteger(v, typeValue);
        break;
      case 3:
        ok = SprotoWire::ReadInteger(v, f.tag);
        break;
      case 4:
        ok = ReadBool(v, f.array);
        break;
      case 5:
        ok = SprotoWire::ReadInteger(v, f.keyTag);
        break;
      case 6:
        ok = ReadBool(v, f.map);
        break;
      default:
        break;  // later additions are ignored
    }
  }
  // Built after the loop so that the message can include the field's name.
  const std::string where = "field " + type.name + "." + f.name;
  if (!ok || f.name.empty() || f.tag < 0) {
    error = "bad " + where;
    return false;
  }
  switch (buildin) {
    case -1:
      if (typeValue < 0) {
        error = where + " has no type";
        return false;
      }
      f.kind = SprotoKind::Struct;
      // Only the index is kept, because a field may refer to a type that has not been read yet, or
      // to its own type. LinkType resolves it.
      f.typeRef = typeValue;
      break;
    case 0:
      f.kind = SprotoKind::Integer;
      if (typeValue > MAX_DIGITS) {
        error = where + ": too many decimal digits";
        return false;
      }
      if (typeValue > 0) {
        f.digits = static_cast<int>(typeValue);
        // For example, 2 digits give a scale of 100. With zero or no digits the field stays a
        // plain integer with scale 1.
        f.scale = std::pow(10.0, f.digits);
      }
      break;
    case 1:
      f.kind = SprotoKind::Boolean;
      break;
    case 2:
      f.kind = SprotoKind::String;
      f.binary = typeValue == 1;
      break;
    case 3:
      f.kind = SprotoKind::Double;
      break;
    default:
      error = where + ": unknown built-in type";
      return false;
  }
  // LinkType relies on this: it skips fields that are not structs, so a key on one would otherwise
  // go unresolved.
  if ((f.map || f.keyTag >= 0) && (!f.array || f.kind != SprotoKind::Struct)) {
    error = where + ": only arrays of structs take a key";
    return false;
  }
  return true;
}

bool SprotoSchema::SortType(SprotoType& type, std::string& error) {
  auto& fields = type.fields;
  std::sort(fields.begin(), fields.end(), [](const SprotoField& a, const SprotoField& b) { return a.tag < b.tag; });
  // After sorting, equal tags are neighbours, so comparing each field with the previous one finds
  // every duplicate.
  for (size_t i = 1; i < fields.size(); ++i) {
    if (fields[i].tag == fields[i - 1].tag) {
      error = "duplicate tag in type " + type.name;
      return false;
    }
  }
  const int64_t maxTag = fields.empty() ? 0 : fields.back().tag;
  // Two entries per field allow for a value and a skip before it, and the division adds entries
  // for gaps too long for one skip. A type without fields gets a small positive bound as well.
  const int64_t bound = 2 * static_cast<int64_t>(fields.size()) + (maxTag + 1) / sprotowire::MAX_SKIP + 1;
  if (bound > MAX_FN) {
    error = "type " + type.name + " has too many tags";
    return false;
  }
  type.maxEntries = static_cast<int>(bound);
  return true;
}

bool SprotoSchema::LinkType(SprotoType& type, std::string& error) {
  for (auto& f : type.fields) {
    if (f.kind != SprotoKind::Struct) continue;
    const std::string where = "field " + type.name + "." + f.name;
    if (f.typeRef >= static_cast<int64_t>(mTypes.size())) {
      error = where + ": type index out of range";
      return false;
    }
    // The address stays valid because mTypes no longer grows.
    f.type = &mTypes[static_cast<size_t>(f.typeRef)];
    // A plain struct or an unkeyed array needs nothing beyond the type pointer.
    if (!f.map && f.keyTag < 0) continue;
    const auto& inner = f.type->fields;
    // Turns a wire tag into an index in the sorted field list. Indexes found before sorting would
    // point at the wrong fields.
    auto byTag = [&](int64_t tag) {
      for (size_t i = 0; i < inner.size(); ++i)
        if (inner[i].tag == tag) return static_cast<int>(i);
      return -1;
    };
    if (f.map) {
      if (inner.size() != 2) {
        error = where + ": a map's type needs exactly two fields";
        return false;
      }
      // Without an explicit key tag, the key is field 0, the one with the lower tag.
      f.mapKey = f.keyTag >= 0 ? byTag(f.keyTag) : 0;
      if (f.mapKey < 0) {
        error = where + ": map key not found";
        return false;
      }
      // With exactly two fields the other index is the value: key 0 gives value 1, and key 1 gives
      // value 0.
      f.mapValue = 1 - f.mapKey;
    } else {
      f.key = byTag(f.keyTag);
      // The key must be a single scalar inside each element, so arrays and structs are refused.
      if (f.key < 0 || inner[static_cast<size_t>(f.key)].array ||
          inner[static_cast<size_t>(f.key)].kind == SprotoKind::Struct) {
        error = where + ": the key must be a plain built-in field";
        return false;
      }
    }
  }
  return true;
}

bool SprotoSchema::ReadProtocol(const uint8_t* data, size_t size, std::string& error) {
  SprotoWire wire;
  if (!wire.Open(data, size)) {
    error = "truncated protocol";
    return false;
  }
  SprotoProtocol& p = mProtocols.emplace_back();
  // Replaces the default of 0, which is a valid tag, so that a protocol without a tag is caught
  // below.
  p.tag = -1;
  bool ok = true;
  SprotoWireValue v;
  while (ok && wire.Next(v)) {
    switch (v.tag) {
      case 0:
        ok = ReadString(v, p.name) && !p.name.empty();
        break;
      case 1:
        ok = SprotoWire::ReadInteger(v, p.tag);
        break;
      case 2:
        ok = SprotoWire::ReadInteger(v, p.requestRef);
        break;
      case 3:
        ok = SprotoWire::ReadInteger(v, p.responseRef);
        break;
      case 4:
        ok = ReadBool(v, p.confirm);
        break;
      default:
        break;
    }
  }
  const auto count = static_cast<int64_t>(mTypes.size());
  // Negative references pass this test and mean that there is no request or response type.
  if (!ok || p.name.empty() || p.tag < 0 || p.requestRef >= count || p.responseRef >= count) {
    error = "bad protocol " + p.name;
    return false;
  }
  if (p.requestRef >= 0) p.request = &mTypes[static_cast<size_t>(p.requestRef)];
  if (p.responseRef >= 0) p.response = &mTypes[static_cast<size_t>(p.responseRef)];
  return true;
}

bool SprotoSchema::ResolveProtocols(std::string& error) {
  // Sorting must come before the name map is filled, since the map stores indexes and views of
  // names that sorting would move. It also serves the binary search in FindProtocol.
  std::sort(mProtocols.begin(), mProtocols.end(),
            [](const SprotoProtocol& a, const SprotoProtocol& b) { return a.tag < b.tag; });
  for (size_t i = 0; i < mProtocols.size(); ++i) {
    if (i > 0 && mProtocols[i].tag == mProtocols[i - 1].tag) {
      error = "duplicate protocol tag " + std::to_string(mProtocols[i].tag);
      return false;
    }
    if (!mProtocolByName.emplace(mProtocols[i].name, i).second) {
      error = "duplicate protocol " + mProtocols[i].name;
      return false;
    }
  }
  return true;
}

const SprotoType* SprotoSchema::FindType(std::string_view name) const {
  auto it = mTypeByName.find(name);
  // The pointer refers into the schema and is valid only as long as the schema is.
  return it == mTypeByName.end() ? nullptr : &mTypes[it->second];
}

const SprotoProtocol* SprotoSchema::FindProtocol(std::string_view name) const {
  auto it = mProtocolByName.find(name);
  return it == mProtocolByName.end() ? nullptr : &mProtocols[it->second];
}

const SprotoProtocol* SprotoSchema::FindProtocol(int64_t tag) const {
  auto it = std::lower_bound(mProtocols.begin(), mProtocols.end(), tag,
                             [](const SprotoProtocol& p, int64_t t) { return p.tag < t; });
  // lower_bound gives the first tag not below the one wanted. With tags 1, 3 and 7, a search for 4
  // lands on 7, so equality must be tested too.
  return it != mProtocols.end() && it->tag == tag ? &*it : nullptr;
}

const char* SprotoSchema::KindName(SprotoKind kind) {
  switch (kind) {
    case SprotoKind::Integer:
      return "integer";
    case SprotoKind::Boolean:
      return "boolean";
    case SprotoKind::String:
      return "string";
    case SprotoKind::Double:
      return "double";
    case SprotoKind::Struct:
      return "struct";
  }
  // Reached only for a value outside the enumeration.
  return "?";
}

void SprotoSchema::Dump(std::FILE* out) const {
  std::fprintf(out, "=== %zu types ===\n", mTypes.size());
  for (const auto& t : mTypes) {
    std::fprintf(out, "%s\n", t.name.c_str());
    for (const auto& f : t.fields) {
      // Struct fields can be followed without a null check, because a loaded schema has every one
      // linked.
      const char* typeName = f.kind == SprotoKind::Struct ? f.type->name.c_str()
                             : f.binary                   ? "binary"
                                                          : KindName(f.kind);
      std::fprintf(out, "\t%s (%lld) %s%s", f.name.c_str(), static_cast<long long>(f.tag), f.array ? "*" : "",
                   typeName);
      if (f.digits > 0) std::fprintf(out, "(%d)", f.digits);
      if (f.map) std::fprintf(out, "()");
      // An array field items with tag 3, of type Item keyed by id, is listed as "items (3)
      // *Item(id)". A map prints empty brackets instead, since its key stays -1.
      if (f.key >= 0) std::fprintf(out, "(%s)", f.type->fields[static_cast<size_t>(f.key)].name.c_str());
      std::fprintf(out, "\n");
    }
  }
  std::fprintf(out, "=== %zu protocols ===\n", mProtocols.size());
  for (const auto& p : mProtocols) {
    std::fprintf(out, "\t%s (%lld) request:%s response:%s%s\n", p.name.c_str(), static_cast<long long>(p.tag),
                 p.request ? p.request->name.c_str() : "(none)", p.response ? p.response->name.c_str() : "(none)",
                 p.confirm ? " confirm" : "");
  }
}

}  // namespace skiff
