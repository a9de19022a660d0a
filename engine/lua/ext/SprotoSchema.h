#pragma once
// A loaded binary schema: the user types with their fields in tag order and
// the protocols, with lookups by name and tag. Immutable once loaded, so one
// schema may serve several Lua states at once.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace skiff {

enum class SprotoKind : uint8_t { Integer, Boolean, String, Double, Struct };

struct SprotoType;

struct SprotoField {
  std::string name;
  int64_t tag = -1;
  SprotoKind kind = SprotoKind::Integer;
  bool array = false;
  bool binary = false;  // a string sub-type; the same bytes on the wire
  // Keyed array `*T(k)`: index in `type->fields` of the key field, else -1.
  int key = -1;
  // Map `*T()`: decoded as { [first field] = second field }.
  bool map = false;
  int mapKey = -1;  // field indexes inside `type` for maps
  int mapValue = -1;
  int digits = 0;                    // fixed-point integer(n)
  double scale = 1.0;                // 10^digits
  const SprotoType* type = nullptr;  // for Struct
  // As read from the schema, resolved into the fields above once all types are known.
  int64_t typeRef = -1;
  int64_t keyTag = -1;
};

struct SprotoType {
  std::string name;
  std::vector<SprotoField> fields;  // ascending tags
  // Upper bound of header entries an encoded value of this type needs.
  int maxEntries = 0;
};

struct SprotoProtocol {
  std::string name;
  int64_t tag = 0;
  const SprotoType* request = nullptr;
  const SprotoType* response = nullptr;
  bool confirm = false;     // `response nil`: a reply without content is expected
  int64_t requestRef = -1;  // type indexes as read, -1 for none
  int64_t responseRef = -1;
};

class SprotoSchema {
 public:
  // Parses a binary schema; on failure returns null and sets `error`.
  // Never throws.
  static std::unique_ptr<SprotoSchema> Load(const uint8_t* data, size_t size, std::string& error) noexcept;

  const SprotoType* FindType(std::string_view name) const;
  const SprotoProtocol* FindProtocol(std::string_view name) const;
  const SprotoProtocol* FindProtocol(int64_t tag) const;
  const std::vector<SprotoType>& types() const { return mTypes; }
  const std::vector<SprotoProtocol>& protocols() const { return mProtocols; }

  // A readable listing of types and protocols (debugging aid).
  void Dump(std::FILE* out) const;

  static const char* KindName(SprotoKind kind);

 private:
  bool Build(const uint8_t* data, size_t size, std::string& error);
  bool ReadType(const uint8_t* data, size_t size, std::string& error);
  bool ReadField(const uint8_t* data, size_t size, SprotoType& type, std::string& error);
  bool ReadProtocol(const uint8_t* data, size_t size, std::string& error);
  bool SortType(SprotoType& type, std::string& error);
  bool LinkType(SprotoType& type, std::string& error);
  bool ResolveProtocols(std::string& error);

  std::vector<SprotoType> mTypes;
  std::vector<SprotoProtocol> mProtocols;  // ascending tags
  std::unordered_map<std::string_view, size_t> mTypeByName;
  std::unordered_map<std::string_view, size_t> mProtocolByName;
};

}  // namespace skiff
