/*
 * Decodes one struct in two passes: Open() walks the headers and chunks to check them and leaves
 * the cursors at the first entry, then Next() moves the entry, tag and chunk cursors together. The
 * chunk position depends on the entries already read, so values come out in order and only a new
 * Open() starts over.
 */
#include "engine/lua/ext/SprotoWire.h"

namespace skiff {

using namespace sprotowire;

bool SprotoWire::Open(const uint8_t* data, size_t size) {
  mEntries = nullptr;
  mCount = 0;
  mIndex = 0;
  mTag = -1;
  mConsumed = 0;
  if (size < 2) return false;
  const size_t count = Get16(data);
  const size_t header = 2 + count * 2;
  if (header > size) return false;
  size_t at = header;
  for (size_t i = 0; i < count; ++i) {
    if (Get16(data + 2 + i * 2) != 0) continue;
    if (size - at < 4) return false;
    const size_t len = Get32(data + at);
    at += 4;
    if (size - at < len) return false;
    at += len;
  }
  mEntries = data + 2;
  mChunk = data + header;
  mCount = static_cast<int>(count);
  mConsumed = at;
  return true;
}

bool SprotoWire::Next(SprotoWireValue& out) {
  while (mIndex < mCount) {
    const uint32_t e = Get16(mEntries + mIndex * 2);
    ++mIndex;
    ++mTag;
    if (e & 1) {
      // With mTag at 0, entry 3 makes it 2, so tags 1 and 2 are skipped and the next value gets
      // tag 3.
      mTag += (e - 1) / 2;
      continue;
    }
    out.tag = mTag;
    if (e == 0) {
      out.isInline = false;
      out.size = Get32(mChunk);
      out.data = mChunk + 4;
      mChunk += 4 + static_cast<size_t>(out.size);
    } else {
      out.isInline = true;
      // Entry 12 holds 5.
      out.value = e / 2 - 1;
      out.data = nullptr;
      out.size = 0;
    }
    return true;
  }
  return false;
}

bool SprotoWire::ReadInteger(const SprotoWireValue& v, int64_t& out) {
  if (v.isInline) {
    out = v.value;
    return true;
  }
  if (v.size == 4) {
    out = static_cast<int32_t>(Get32(v.data));
    return true;
  }
  if (v.size == 8) {
    out = static_cast<int64_t>(Get64(v.data));
    return true;
  }
  return false;
}

}  // namespace skiff
