/*
 * Parses binary protobuf descriptor sets and keeps the resulting message and enum types by full
 * name. Load runs a Loader over the bytes, and its nested Readers share one fault pointer that
 * records where parsing first went wrong. Only after a clean parse are the types moved into
 * mTypes. Resolve then goes over the whole schema, linking fields to their types, interning names
 * and working out wire types, packing and defaults. Whatever adds or removes types or fields must
 * run Resolve again, because fields hold plain pointers to other types.
 */
#include "engine/lua/ext/PbSchema.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/lua/ext/PbWire.h"

namespace skiff::pb {

namespace {

// A cursor over one descriptor message; offsets are reported from `base`.
struct Reader {
  const uint8_t* p;
  const uint8_t* end;
  const uint8_t** fault;  // first failing position, shared by all readers

  // Keeps the first position only, so outer readers failing in turn do not hide where the trouble
  // began.
  bool Fail(const uint8_t* at) {
    if (!*fault) *fault = at;
    return false;
  }
  // Reads the next tag; false at the end (clean) or on a fault.
  bool Next(uint32_t& number, uint32_t& wire) {
    // Both the end of the data and a fault return false, so after the loop a caller has to ask
    // ok() which it was.
    if (p >= end) return false;
    uint64_t key;
    const uint8_t* q = ReadVarint(p, end, key);
    // The low three bits are the wire type and the rest is the field number: key 0x0A is field 1
    // with wire type 2. Number 0 is refused.
    if (!q || (key >> 3) == 0 || (key >> 3) > MAX_FIELD_NUMBER) return Fail(p);
    p = q;
    number = uint32_t(key >> 3);
    wire = uint32_t(key & 7);
    return true;
  }
  bool Varint(uint32_t wire, uint64_t& v) {
    if (wire != WIRE_VARINT) return Fail(p);
    const uint8_t* q = ReadVarint(p, end, v);
    if (!q) return Fail(p);
    p = q;
    return true;
  }
  bool Bytes(uint32_t wire, std::string_view& out) {
    if (wire != WIRE_LEN) return Fail(p);
    uint64_t n;
    const uint8_t* q = ReadVarint(p, end, n);
    // Compares with the bytes left instead of adding n to q, which a huge length could push past
    // the end of the address range.
    if (!q || n > uint64_t(end - q)) return Fail(p);
    // The view points into the descriptor bytes and is good only while they are.
    out = std::string_view(reinterpret_cast<const char*>(q), size_t(n));
    p = q + n;
    return true;
  }
  Reader Sub(std::string_view bytes) const {
    auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    return Reader{b, b + bytes.size(), fault};
  }
  // Steps over a field of no interest. A stray end-group tag falls to the default case and fails.
  bool Skip(uint32_t number, uint32_t wire, int depth = 0) {
    uint64_t v;
    std::string_view s;
    switch (wire) {
      case WIRE_VARINT:
        return Varint(wire, v);
      case WIRE_LEN:
        return Bytes(wire, s);
      case WIRE_I64:
      case WIRE_I32: {
        size_t n = wire == WIRE_I64 ? 8 : 4;
        if (size_t(end - p) < n) return Fail(p);
        p += n;
        return true;
      }
      case WIRE_SGROUP: {
        if (depth >= MAX_DEPTH) return Fail(p);
        uint32_t n, w;
        while (Next(n, w)) {
          // A group must be closed by its own number; running out of data before that is a fault
          // as well.
          if (w == WIRE_EGROUP) return n == number || Fail(p);
          if (!Skip(n, w, depth + 1)) return false;
        }
        return Fail(p);
      }
      default:
        return Fail(p);
    }
  }
  bool ok() const { return *fault == nullptr; }
};

bool ReadBool(Reader& r, uint32_t wire, bool& out) {
  uint64_t v;
  if (!r.Varint(wire, v)) return false;
  out = v != 0;
  return true;
}

// The option fields we read from MessageOptions / FieldOptions.
bool ReadOptionBool(Reader r, uint32_t wanted, int8_t& out) {
  // The reader is a copy, so the caller's position does not move. `out` keeps its old value when
  // the option is absent, and the last one wins when it repeats.
  uint32_t n, w;
  while (r.Next(n, w)) {
    if (n == wanted) {
      bool b;
      if (!ReadBool(r, w, b)) return false;
      out = b ? 1 : 0;
    } else if (!r.Skip(n, w)) {
      return false;
    }
  }
  return r.ok();
}

// Full names begin with a dot: an empty scope and "pkg" give ".pkg", and adding "Msg" gives
// ".pkg.Msg".
std::string Join(std::string_view scope, std::string_view name) {
  std::string s(scope);
  s += '.';
  s += name;
  return s;
}

// Field numbers and names must not repeat within a message.
bool Unique(const PbType& t) {
  std::vector<int32_t> numbers;
  StringMap<int> names;
  for (auto& f : t.fields) {
    numbers.push_back(f.number);
    if (!names.emplace(f.name, 0).second) return false;
  }
  // Sorting brings equal numbers together, so one pass over neighbours finds a repeat.
  std::sort(numbers.begin(), numbers.end());
  return std::adjacent_find(numbers.begin(), numbers.end()) == numbers.end();
}

struct Loader {
  // Types gather here first, so a malformed descriptor leaves the schema untouched.
  std::vector<std::unique_ptr<PbType>> types;
  const uint8_t* fault = nullptr;

  bool Enum(Reader r, const std::string& scope) {
    auto t = std::make_unique<PbType>();
    t->kind = PbKind::Enum;
    uint32_t n, w;
    std::string_view s;
    bool named = false;
    while (r.Next(n, w)) {
      if (n == 1) {
        if (!r.Bytes(w, s)) return false;
        t->name = Join(scope, s);
        // Tracked separately because the joined name holds at least a dot even when the name
        // itself is empty.
        named = !s.empty();
      } else if (n == 2) {
        if (!r.Bytes(w, s)) return false;
        Reader v = r.Sub(s);
        PbEnumValue value;
        uint32_t vn, vw;
        while (v.Next(vn, vw)) {
          uint64_t x;
          std::string_view name;
          if (vn == 1) {
            if (!v.Bytes(vw, name)) return false;
            value.name = name;
          } else if (vn == 2) {
            if (!v.Varint(vw, x)) return false;
            // Negative numbers arrive as 64-bit varints, and their low 32 bits give the int32
            // back.
            value.number = int32_t(uint32_t(x));
          } else if (!v.Skip(vn, vw)) {
            return false;
          }
        }
        if (!v.ok()) return false;
        if (value.name.empty()) return r.Fail(r.p);
        t->values.push_back(std::move(value));
      } else if (!r.Skip(n, w)) {
        return false;
      }
    }
    if (!r.ok()) return false;
    if (!named) return r.Fail(r.p);
    types.push_back(std::move(t));
    return true;
  }

  bool Field(Reader r, PbField& f) {
    uint32_t n, w;
    uint64_t v;
    std::string_view s;
    bool hasNumber = false;
    while (r.Next(n, w)) {
      switch (n) {
        case 1:
          if (!r.Bytes(w, s)) return false;
          f.name = s;
          break;
        case 2:  // extendee: extensions are not kept
          if (!r.Bytes(w, s)) return false;
          // Marks the field as an extension. Case 3 leaves the mark in place, so the order of the
          // two entries does not matter.
          f.number = -1;
          break;
        case 3:
          if (!r.Varint(w, v)) return false;
          if (f.number != -1) f.number = int32_t(uint32_t(v));
          hasNumber = true;
          break;
        case 4:
          if (!r.Varint(w, v)) return false;
          if (v < 1 || v > 3) return r.Fail(r.p);
          f.label = uint8_t(v);
          break;
        case 5:
          if (!r.Varint(w, v)) return false;
          if (v < 1 || v > 18) return r.Fail(r.p);
          f.type = uint8_t(v);
          break;
        case 6:
          if (!r.Bytes(w, s)) return false;
          f.typeName = s;
          break;
        case 7:
          if (!r.Bytes(w, s)) return false;
          f.defaultText = s;
          f.hasDefault = true;
          break;
        case 8:
          if (!r.Bytes(w, s)) return false;
          if (!ReadOptionBool(r.Sub(s), 2, f.explicitPacked)) return false;
          break;
        case 9:
          if (!r.Varint(w, v)) return false;
          f.oneofIndex = int32_t(uint32_t(v));
          break;
        case 17: {
          bool b;
          if (!ReadBool(r, w, b)) return false;
          f.proto3Optional = b;
          break;
        }
        default:
          if (!r.Skip(n, w)) return false;
      }
    }
    if (!r.ok()) return false;
    if (f.number == -1) return true;  // an extension; the caller drops it
    if (f.name.empty() || !hasNumber || f.number < 1 || uint32_t(f.number) > MAX_FIELD_NUMBER) return r.Fail(r.p);
    // The type may be missing as long as a type name is given; ResolveField then takes it from
    // what the name refers to.
    if (f.type == 0 && f.typeName.empty()) return r.Fail(r.p);
    return true;
  }

  bool Message(Reader r, const std::string& scope, bool proto3, int depth) {
    if (depth > MAX_DEPTH) return r.Fail(r.p);
    auto t = std::make_unique<PbType>();
    t->proto3 = proto3;
    // Nested types wait until the loop is done, because their full names need this message's name,
    // which may come later in the bytes.
    std::vector<std::string_view> nested, enums;
    uint32_t n, w;
    std::string_view s;
    bool named = false;
    while (r.Next(n, w)) {
      if (n == 1) {
        if (!r.Bytes(w, s)) return false;
        t->name = Join(scope, s);
        named = !s.empty();
      } else if (n == 2) {
        if (!r.Bytes(w, s)) return false;
        PbField f;
        if (!Field(r.Sub(s), f)) return false;
        if (f.number != -1) t->fields.push_back(std::move(f));
      } else if (n == 3 || n == 4) {
        if (!r.Bytes(w, s)) return false;
        (n == 3 ? nested : enums).push_back(s);
      } else if (n == 7) {
        if (!r.Bytes(w, s)) return false;
        int8_t mapEntry = 0;
        if (!ReadOptionBool(r.Sub(s), 7, mapEntry)) return false;
        if (mapEntry == 1) t->kind = PbKind::Map;
      } else if (n == 8) {
        if (!r.Bytes(w, s)) return false;
        Reader o = r.Sub(s);
        std::string name;
        uint32_t on, ow;
        std::string_view os;
        while (o.Next(on, ow)) {
          if (on == 1) {
            if (!o.Bytes(ow, os)) return false;
            name = os;
          } else if (!o.Skip(on, ow)) {
            return false;
          }
        }
        if (!o.ok()) return false;
        // Oneofs are kept in order, nameless ones included, since fields refer to them by
        // position.
        t->oneofs.push_back(std::move(name));
      } else if (!r.Skip(n, w)) {
        return false;
      }
    }
    if (!r.ok()) return false;
    if (!named) return r.Fail(r.p);
    if (!Unique(*t)) return r.Fail(r.p);
    // Copied before the move, which leaves `t` null, because the nested types still need the name
    // as their scope.
    std::string full = t->name;
    types.push_back(std::move(t));
    for (auto sv : nested)
      if (!Message(r.Sub(sv), full, proto3, depth + 1)) return false;
    for (auto sv : enums)
      if (!Enum(r.Sub(sv), full)) return false;
    return true;
  }

  bool File(Reader r) {
    // Messages and enums wait for the whole file to be read, since the package and syntax entries
    // that affect them can come afterwards.
    std::vector<std::string_view> messages, enums;
    std::string scope;
    bool proto3 = false;
    uint32_t n, w;
    std::string_view s;
    while (r.Next(n, w)) {
      if (n == 2) {
        if (!r.Bytes(w, s)) return false;
        scope.clear();
        if (!s.empty()) scope = Join("", s);
      } else if (n == 4 || n == 5) {
        if (!r.Bytes(w, s)) return false;
        (n == 4 ? messages : enums).push_back(s);
      } else if (n == 12) {
        if (!r.Bytes(w, s)) return false;
        proto3 = s == "proto3";
      } else if (!r.Skip(n, w)) {
        return false;
      }
    }
    if (!r.ok()) return false;
    for (auto sv : messages)
      if (!Message(r.Sub(sv), scope, proto3, 0)) return false;
    for (auto sv : enums)
      if (!Enum(r.Sub(sv), scope)) return false;
    return true;
  }
};

// Integer text of a default: decimal or 0x hex, optional sign.
bool ParseInteger(std::string_view s, uint64_t& out) {
  bool neg = !s.empty() && s[0] == '-';
  if (neg) s.remove_prefix(1);
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  uint64_t v = 0;
  // from_chars knows no "0x" prefix, which is why it was removed above, and takes no sign for an
  // unsigned type, so "--5" fails. Overflow and leftover characters fail as well.
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, base);
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  out = neg ? uint64_t(0) - v : v;
  return true;
}

bool ParseDouble(std::string_view s, double& out) {
  if (s == "inf" || s == "+inf") return out = std::numeric_limits<double>::infinity(), true;
  if (s == "-inf") return out = -std::numeric_limits<double>::infinity(), true;
  if (s == "nan" || s == "-nan") return out = std::numeric_limits<double>::quiet_NaN(), true;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Bytes defaults are C-escaped in descriptors.
std::string Unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    // A backslash at the very end has nothing to escape and is kept as it is.
    if (c != '\\' || i + 1 == s.size()) {
      out += c;
      continue;
    }
    char e = s[++i];
    switch (e) {
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'a':
        out += '\a';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'v':
        out += '\v';
        break;
      case 'x': {
        int v = 0, k = 0;
        // Takes at most two hex digits: "\x41" gives 4 * 16 + 1 = 65, the letter A.
        while (k < 2 && i + 1 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1]))) {
          char h = s[++i];
          v = v * 16 + (h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
          ++k;
        }
        out += char(v);
        break;
      }
      default:
        if (e >= '0' && e <= '7') {
          int v = e - '0', k = 1;
          // Takes up to three octal digits in all: "\101" runs through 1, 8 and 65, again the
          // letter A.
          while (k < 3 && i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '7') {
            v = v * 8 + (s[++i] - '0');
            ++k;
          }
          out += char(v);
        } else {
          out += e;  // \\ \' \" \?
        }
    }
  }
  return out;
}

// A map entry needs exactly a key numbered 1 and a value numbered 2, neither repeated. The key may
// not be a floating-point, message, group, enum or still unresolved type.
bool ValidMapEntry(const PbType& t) {
  if (t.fields.size() != 2) return false;
  const PbField* key = nullptr;
  const PbField* value = nullptr;
  for (auto& f : t.fields) {
    if (f.number == 1) key = &f;
    if (f.number == 2) value = &f;
  }
  if (!key || !value || key->label == LABEL_REPEATED || value->label == LABEL_REPEATED) return false;
  uint8_t k = key->type;
  return k != T_DOUBLE && k != T_FLOAT && k != T_MESSAGE && k != T_GROUP && k != T_ENUM && k != 0;
}

}  // namespace

// Adds a descriptor set to the schema, replacing types of the same name. On failure `pos` is the
// offset of the first fault, or 0 when an exception was caught.
bool PbSchema::Load(const uint8_t* data, size_t size, size_t& pos) {
  try {
    Loader loader;
    Reader r{data, data + size, &loader.fault};
    uint32_t n, w;
    std::string_view s;
    while (r.Next(n, w)) {
      if (n == 1) {
        if (!r.Bytes(w, s) || !loader.File(r.Sub(s))) break;
      } else if (!r.Skip(n, w)) {
        break;
      }
    }
    if (loader.fault) {
      pos = size_t(loader.fault - data);
      return false;
    }
    for (auto& t : loader.types) {
      // A badly formed map entry is kept as an ordinary message, so fields using it are not
      // treated as maps.
      if (t->kind == PbKind::Map && !ValidMapEntry(*t)) t->kind = PbKind::Message;
      std::string key = t->name.substr(1);
      // Keys drop the leading dot, as Find does. Replacing a type destroys the old one, so field
      // pointers to it are stale until Resolve below sets them again.
      mTypes[std::move(key)] = std::move(t);
    }
    Resolve();
    pos = size;
    return true;
  } catch (...) {  // out of memory: nothing may escape into the Lua call
    pos = 0;
    return false;
  }
}

// Takes the name with or without its leading dot. The pointer is good only until that type is
// replaced, removed or cleared.
const PbType* PbSchema::Find(std::string_view name) const {
  if (!name.empty() && name[0] == '.') name.remove_prefix(1);
  auto it = mTypes.find(name);
  return it == mTypes.end() ? nullptr : it->second.get();
}

void PbSchema::Clear() {
  mTypes.clear();
  mStrings.clear();
  mStringIndex.clear();
  // Interned indexes start again from 1 after this, so one kept from before could name a different
  // string; the generation number changes with them.
  ++mGeneration;
}

bool PbSchema::Remove(std::string_view type) {
  if (!type.empty() && type[0] == '.') type.remove_prefix(1);
  auto it = mTypes.find(type);
  if (it == mTypes.end()) return false;
  mTypes.erase(it);
  // Fields that pointed to the erased type get a null `sub` here, but keep the type name, so
  // loading the type again links them back.
  Resolve();
  return true;
}

bool PbSchema::RemoveField(std::string_view type, std::string_view field) {
  if (!type.empty() && type[0] == '.') type.remove_prefix(1);
  auto it = mTypes.find(type);
  if (it == mTypes.end()) return false;
  auto& fields = it->second->fields;
  for (auto f = fields.begin(); f != fields.end(); ++f) {
    if (f->name == field) {
      fields.erase(f);
      // Erasing moves the later fields down, so the type's index has to be rebuilt. The loop
      // iterator is no longer valid, hence the immediate return.
      Resolve();
      return true;
    }
  }
  return false;
}

// Returns a string's 1-based index, the same one for equal text. Indexes hold until Clear, and 0
// is free to mean that there is no string.
int PbSchema::Intern(std::string_view text) {
  auto it = mStringIndex.find(text);
  if (it != mStringIndex.end()) return it->second;
  mStrings.emplace_back(text);
  int index = int(mStrings.size());
  mStringIndex.emplace(std::string(text), index);
  return index;
}

// Covers the whole schema and not just what changed, because a new type may supply a name that an
// older field was waiting for.
void PbSchema::Resolve() {
  for (auto& [key, t] : mTypes) {
    t->nameStr = Intern(t->name);
    for (auto& v : t->values) v.nameStr = Intern(v.name);
    t->oneofStr.clear();
    // Has to come before the fields, since ResolveField reads oneofStr by the field's oneof index.
    for (auto& o : t->oneofs) t->oneofStr.push_back(Intern(o));
    for (auto& f : t->fields) ResolveField(*t, f);
    t->BuildIndex();
  }
}

void PbSchema::ResolveField(PbType& owner, PbField& f) {
  f.nameStr = Intern(f.name);
  f.sub = nullptr;
  if (!f.typeName.empty()) {
    if (f.typeName[0] != '.') {
      // A relative name: look outward from the message's scope.
      std::string scope = owner.name;
      while (true) {
        // For a field of ".a.M" naming "T", this tries ".a.M.T", ".a.T" and then ".T". A match is
        // stored as the full name, so later runs skip the search.
        std::string candidate = scope + "." + f.typeName;
        if (Find(candidate)) {
          f.typeName = candidate;
          break;
        }
        if (scope.empty()) break;
        scope.resize(scope.rfind('.'));
      }
    }
    f.sub = Find(f.typeName);
    if (f.sub) {
      bool isEnum = f.sub->kind == PbKind::Enum;
      if (f.type == 0) f.type = isEnum ? T_ENUM : T_MESSAGE;
      // The declared type and the kind of type found must agree; otherwise the link is dropped, as
      // it is for scalar fields that carry a type name.
      if ((f.type == T_ENUM) != isEnum || (f.type != T_ENUM && f.type != T_MESSAGE && f.type != T_GROUP))
        f.sub = nullptr;
    }
  }
  // An index outside the message's oneofs counts as none, which keeps the lookup below in range.
  if (f.oneofIndex < 0 || f.oneofIndex >= int32_t(owner.oneofs.size())) f.oneofIndex = -1;
  f.oneofStr = f.oneofIndex >= 0 ? owner.oneofStr[f.oneofIndex] : 0;
  // Must follow the type lookup above, because a type of 0 may only just have been settled.
  f.wire = uint8_t(WireTypeOf(f.type));
  f.isMap = f.label == LABEL_REPEATED && f.type == T_MESSAGE && f.sub && f.sub->kind == PbKind::Map;
  // An explicit packed option wins either way; without one, proto3 packs and proto2 does not.
  f.packed =
      f.label == LABEL_REPEATED && IsPackable(f.type) && (f.explicitPacked >= 0 ? f.explicitPacked == 1 : owner.proto3);
  // Marks proto3 fields that cannot tell zero from unset, which lets the encoder leave zeros out.
  // Oneof members, `optional` fields and messages do track presence.
  f.implicitPresence = owner.proto3 && f.label != LABEL_REPEATED && f.oneofIndex < 0 && !f.proto3Optional &&
                       f.type != T_MESSAGE && f.type != T_GROUP;

  // The default, declared or zero.
  f.defNumber = 0;
  f.defBits = 0;
  f.defBool = false;
  f.defStr = 0;
  std::string_view text = f.defaultText;
  switch (f.type) {
    case T_DOUBLE:
    case T_FLOAT:
      // Resets the number because text such as "1.5x" stores 1.5 before the leftover character
      // makes it fail.
      if (f.hasDefault && !ParseDouble(text, f.defNumber)) f.defNumber = 0;
      // Rounds to what a float field can hold, so a default of 0.1 becomes about 0.100000001.
      if (f.type == T_FLOAT) f.defNumber = double(float(f.defNumber));
      break;
    case T_BOOL:
      f.defBool = f.hasDefault && text == "true";
      break;
    case T_STRING:
      f.defStr = Intern(text);
      break;
    case T_BYTES:
      f.defStr = Intern(Unescape(text));
      break;
    case T_ENUM:
      if (f.sub && !f.sub->values.empty()) {
        // The first value listed is the default unless the declared name matches another one; an
        // unknown name leaves the first in place.
        const PbEnumValue* v = &f.sub->values[0];
        if (f.hasDefault) {
          for (auto& candidate : f.sub->values)
            if (candidate.name == text) {
              v = &candidate;
              break;
            }
        }
        f.defNumber = v->number;
        // Interned from the name itself, because the enum may not have been visited yet in this
        // run and its own nameStr not set.
        f.defStr = Intern(v->name);
      }
      break;
    case T_MESSAGE:
    case T_GROUP:
    case 0:
      break;
    default: {
      uint64_t v = 0;
      if (f.hasDefault && !ParseInteger(text, v)) v = 0;
      bool isSigned = f.type == T_INT64 || f.type == T_SINT64 || f.type == T_SFIXED64 || f.type == T_INT32 ||
                      f.type == T_SINT32 || f.type == T_SFIXED32;
      // Cuts to 32 bits and widens again by signedness: "-1" becomes 64 one bits for int32 but
      // 4294967295 for uint32.
      if (!Is64Bit(f.type)) v = isSigned ? uint64_t(int64_t(int32_t(uint32_t(v)))) : uint64_t(uint32_t(v));
      f.defBits = v;
      // The double may be rounded for large 64-bit values, 18446744073709551615 becoming 2^64, so
      // defBits holds the exact one.
      f.defNumber = isSigned ? double(int64_t(v)) : double(v);
    }
  }
}

}  // namespace skiff::pb
