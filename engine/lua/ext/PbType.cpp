/*
 * Classifies protobuf field types and builds the lookups that find a type's fields and enum values
 * by name or number. BuildIndex derives all of them from `fields` and `values`, and the finders
 * then only read them. The lookups store positions in those vectors, so BuildIndex has to run
 * again after either changes, before the next search. Small numbers go to directly indexed tables,
 * and the rest to sorted pairs searched by bisection.
 */
#include "engine/lua/ext/PbType.h"

#include <algorithm>

#include "engine/lua/ext/PbWire.h"

namespace skiff::pb {

namespace {

const char* const SCALAR_NAMES[19] = {
    nullptr, "double", "float", "int64",  "uint64", "int32",    "fixed64",  "fixed32", "bool",   "string",
    nullptr, nullptr,  "bytes", "uint32", nullptr,  "sfixed32", "sfixed64", "sint32",  "sint64",
};

// Field numbers up to this bound (or twice the field count) get a direct table.
constexpr uint32_t DENSE_FIELDS = 256;
constexpr int64_t DENSE_VALUES = 256;

}  // namespace

const char* ScalarTypeName(uint8_t type) { return type < 19 ? SCALAR_NAMES[type] : nullptr; }

uint32_t WireTypeOf(uint8_t type) {
  switch (type) {
    case T_DOUBLE:
    case T_FIXED64:
    case T_SFIXED64:
      return WIRE_I64;
    case T_FLOAT:
    case T_FIXED32:
    case T_SFIXED32:
      return WIRE_I32;
    case T_STRING:
    case T_BYTES:
    case T_MESSAGE:
      return WIRE_LEN;
    case T_GROUP:
      return WIRE_SGROUP;
    default:
      return WIRE_VARINT;
  }
}

bool IsPackable(uint8_t type) {
  // Length-delimited types and groups cannot be packed; the range test also rejects 0 and unknown
  // numbers.
  return type >= T_DOUBLE && type <= T_SINT64 && type != T_STRING && type != T_GROUP && type != T_MESSAGE &&
         type != T_BYTES;
}

bool Is64Bit(uint8_t type) {
  return type == T_INT64 || type == T_UINT64 || type == T_FIXED64 || type == T_SFIXED64 || type == T_SINT64;
}

std::string_view PbType::basename() const {
  std::string_view n = name;
  size_t dot = n.rfind('.');
  return dot == std::string_view::npos ? n : n.substr(dot + 1);
}

const PbField* PbType::FieldByName(std::string_view n) const {
  auto it = mFieldNames.find(n);
  return it == mFieldNames.end() ? nullptr : &fields[it->second];
}

const PbEnumValue* PbType::ValueByName(std::string_view n) const {
  auto it = mValueNames.find(n);
  return it == mValueNames.end() ? nullptr : &values[it->second];
}

const PbField* PbType::SparseField(uint32_t number) const {
  // Index 0 is the smallest possible second member, so the search lands on the first pair with
  // this number, if there is one.
  auto it = std::lower_bound(mSparse.begin(), mSparse.end(), std::make_pair(number, 0u));
  return it != mSparse.end() && it->first == number ? &fields[it->second] : nullptr;
}

const PbEnumValue* PbType::SparseValue(int32_t number) const {
  auto it = std::lower_bound(mEnumSparse.begin(), mEnumSparse.end(), std::make_pair(number, 0u));
  return it != mEnumSparse.end() && it->first == number ? &values[it->second] : nullptr;
}

void PbType::BuildIndex() {
  mOrder.resize(fields.size());
  for (uint32_t i = 0; i < fields.size(); ++i) mOrder[i] = i;
  // Stability keeps fields that share a number in declaration order, so the first declared wins
  // below.
  std::stable_sort(mOrder.begin(), mOrder.end(),
                   [&](uint32_t a, uint32_t b) { return fields[a].number < fields[b].number; });
  uint32_t maxNumber = fields.empty() ? 0 : uint32_t(fields[mOrder.back()].number);
  uint32_t denseLimit = std::max<uint32_t>(DENSE_FIELDS, uint32_t(fields.size()) * 2);
  // With three fields and a highest number of 1000, the table has 257 slots and 1000 goes to
  // mSparse; with a highest number of 40 it has 41.
  mDense.assign(std::min(maxNumber, denseLimit) + 1, -1);
  mSparse.clear();
  mDenseOnly = true;
  mFieldNames.clear();
  for (uint32_t i : mOrder) {
    uint32_t n = uint32_t(fields[i].number);
    if (n < mDense.size()) {
      if (mDense[n] < 0) mDense[n] = int32_t(i);
    } else {
      mDenseOnly = false;
      // Walking mOrder appends numbers in ascending order, which SparseField's binary search
      // relies on, and puts duplicates side by side, so checking the last entry is enough.
      if (mSparse.empty() || mSparse.back().first != n) mSparse.emplace_back(n, i);
    }
    mFieldNames.emplace(fields[i].name, i);
  }

  mValueNames.clear();
  mEnumDense.clear();
  mEnumSparse.clear();
  mEnumMin = 0;
  if (!values.empty()) {
    // Held in 64 bits because the distance between two int32 values can exceed int32.
    int64_t lo = values[0].number, hi = values[0].number;
    for (auto& v : values) {
      lo = std::min<int64_t>(lo, v.number);
      hi = std::max<int64_t>(hi, v.number);
    }
    bool dense = hi - lo < std::max<int64_t>(DENSE_VALUES, int64_t(values.size()) * 2);
    if (dense) {
      // Slots are offset by the lowest value: for values -1 to 3 the table has 5 slots and 0 sits
      // in slot 1.
      mEnumMin = lo;
      mEnumDense.assign(size_t(hi - lo + 1), -1);
    }
    for (uint32_t i = 0; i < values.size(); ++i) {
      mValueNames.emplace(values[i].name, i);
      if (dense) {
        int32_t& slot = mEnumDense[size_t(values[i].number - lo)];
        if (slot < 0) slot = int32_t(i);  // aliases: the first name wins
      } else {
        mEnumSparse.emplace_back(values[i].number, i);
      }
    }
    // The stable sort keeps aliases in declaration order, so the erase that follows retains the
    // first name, as the dense table does.
    std::stable_sort(mEnumSparse.begin(), mEnumSparse.end(), [](auto& a, auto& b) { return a.first < b.first; });
    mEnumSparse.erase(
        std::unique(mEnumSparse.begin(), mEnumSparse.end(), [](auto& a, auto& b) { return a.first == b.first; }),
        mEnumSparse.end());
  }

  scalarFill.clear();
  repeatedFill.clear();
  messageFill.clear();
  for (uint32_t i : mOrder) {
    const PbField& f = fields[i];
    // Tested first, so a repeated message field lands in repeatedFill and not in messageFill.
    if (f.label == LABEL_REPEATED) {
      repeatedFill.push_back(i);
    } else if (f.oneofIndex >= 0) {
      continue;  // oneof members (and proto3 optionals) have presence
    } else if (f.type == T_MESSAGE || f.type == T_GROUP) {
      messageFill.push_back(i);
    } else {
      scalarFill.push_back(i);
    }
  }
}

}  // namespace skiff::pb
