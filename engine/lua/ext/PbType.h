#pragma once
// A message or enum type of the pb module's database, with the lookups the
// decoder and encoder need (field by number, enum value by name and number).
// Plain C++: nothing here touches a Lua state.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace skiff::pb {

// FieldDescriptorProto.type numbers.
enum PbFieldType : uint8_t {
  T_DOUBLE = 1,
  T_FLOAT = 2,
  T_INT64 = 3,
  T_UINT64 = 4,
  T_INT32 = 5,
  T_FIXED64 = 6,
  T_FIXED32 = 7,
  T_BOOL = 8,
  T_STRING = 9,
  T_GROUP = 10,
  T_MESSAGE = 11,
  T_BYTES = 12,
  T_UINT32 = 13,
  T_ENUM = 14,
  T_SFIXED32 = 15,
  T_SFIXED64 = 16,
  T_SINT32 = 17,
  T_SINT64 = 18,
};

enum PbLabel : uint8_t { LABEL_OPTIONAL = 1, LABEL_REQUIRED = 2, LABEL_REPEATED = 3 };

enum class PbKind : uint8_t { Message, Enum, Map };

// "int32", "string", ...; nullptr for message, enum, group and bad numbers.
const char* ScalarTypeName(uint8_t type);
// The wire type a value of this field type is written with.
uint32_t WireTypeOf(uint8_t type);
bool IsPackable(uint8_t type);
bool Is64Bit(uint8_t type);

struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
struct StringEq {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return a == b; }
};
template <class V>
using StringMap = std::unordered_map<std::string, V, StringHash, StringEq>;

class PbType;

struct PbField {
  std::string name;
  std::string typeName;  // message/enum/group fields: the full name (leading dot)
  std::string defaultText;
  int32_t number = 0;
  int32_t oneofIndex = -1;
  uint8_t type = 0;
  uint8_t label = LABEL_OPTIONAL;
  uint8_t wire = 0;
  bool hasDefault = false;
  bool packed = false;  // repeated, written as one LEN record
  bool isMap = false;
  bool proto3Optional = false;
  int8_t explicitPacked = -1;  // the [packed = ...] option, -1 when absent
  // Proto3 singular scalar outside any oneof: zero values are not written.
  bool implicitPresence = false;
  const PbType* sub = nullptr;  // resolved message/enum type (nullptr if unknown)
  // Indexes into PbSchema::strings() (1-based; 0 = none).
  int nameStr = 0;
  int defStr = 0;    // string/bytes default; enum default constant's name
  int oneofStr = 0;  // name of the oneof the field belongs to
  // The default (declared, else the type's zero value).
  double defNumber = 0;
  uint64_t defBits = 0;  // exact 64-bit integer default
  bool defBool = false;
};

struct PbEnumValue {
  std::string name;
  int32_t number = 0;
  int nameStr = 0;
};

class PbType {
 public:
  std::string name;  // full name with the leading dot: ".pkg.Outer.Inner"
  PbKind kind = PbKind::Message;
  bool proto3 = false;
  std::vector<PbField> fields;  // declaration order
  std::vector<std::string> oneofs;
  std::vector<int> oneofStr;  // string indexes of the oneof names
  std::vector<PbEnumValue> values;
  int nameStr = 0;
  // Message fields to consider when filling defaults after a decode.
  std::vector<uint32_t> scalarFill;    // singular scalars and enums outside oneofs
  std::vector<uint32_t> repeatedFill;  // repeated fields and maps
  std::vector<uint32_t> messageFill;   // singular message fields outside oneofs

  std::string_view basename() const;
  const PbField* FieldByNumber(uint32_t number) const {
    if (number < mDense.size()) {
      int32_t i = mDense[number];
      return i < 0 ? nullptr : &fields[i];
    }
    return mDenseOnly ? nullptr : SparseField(number);
  }
  const PbField* FieldByName(std::string_view name) const;
  const PbEnumValue* ValueByName(std::string_view name) const;
  const PbEnumValue* ValueByNumber(int32_t number) const {
    int64_t i = int64_t(number) - mEnumMin;
    if (i >= 0 && i < int64_t(mEnumDense.size())) {
      int32_t v = mEnumDense[i];
      return v < 0 ? nullptr : &values[v];
    }
    return SparseValue(number);
  }
  // Field indexes in field-number order.
  const std::vector<uint32_t>& order() const { return mOrder; }
  // Rebuilds the lookups after fields or values changed.
  void BuildIndex();

 private:
  const PbField* SparseField(uint32_t number) const;
  const PbEnumValue* SparseValue(int32_t number) const;

  std::vector<int32_t> mDense;  // field number -> index, -1 when absent
  bool mDenseOnly = true;
  std::vector<std::pair<uint32_t, uint32_t>> mSparse;  // (number, index) by number
  std::vector<uint32_t> mOrder;
  StringMap<uint32_t> mFieldNames;
  StringMap<uint32_t> mValueNames;
  int64_t mEnumMin = 0;
  std::vector<int32_t> mEnumDense;
  std::vector<std::pair<int32_t, uint32_t>> mEnumSparse;  // first name of each number
};

}  // namespace skiff::pb
