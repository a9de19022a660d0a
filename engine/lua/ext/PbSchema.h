#pragma once
// The type database of the pb module: message and enum types read from
// serialized FileDescriptorSets, looked up by name. Plain C++: nothing here
// touches a Lua state.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/lua/ext/PbType.h"

namespace skiff::pb {

class PbSchema {
 public:
  // Adds the types of a serialized FileDescriptorSet (types already known by
  // name are replaced). On failure nothing changes and `pos` is the offset
  // of the fault; on success it is the size.
  bool Load(const uint8_t* data, size_t size, size_t& pos);
  // A type by full name; the leading dot may be left out.
  const PbType* Find(std::string_view name) const;
  void Clear();
  bool Remove(std::string_view type);
  bool RemoveField(std::string_view type, std::string_view field);
  const StringMap<std::unique_ptr<PbType>>& types() const { return mTypes; }
  // Names, defaults and constants the Lua side mirrors as an array.
  const std::vector<std::string>& strings() const { return mStrings; }
  // Changes whenever strings() is rebuilt from scratch rather than grown.
  uint32_t generation() const { return mGeneration; }

 private:
  void Resolve();
  void ResolveField(PbType& owner, PbField& field);
  int Intern(std::string_view text);

  StringMap<std::unique_ptr<PbType>> mTypes;  // keyed without the leading dot
  std::vector<std::string> mStrings;
  StringMap<int> mStringIndex;
  uint32_t mGeneration = 0;
};

}  // namespace skiff::pb
