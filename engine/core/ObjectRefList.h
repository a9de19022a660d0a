#pragma once
// A registration list of objects held by reference: each object once, in
// the order added; entries of removed objects drop out as the list changes.
#include <algorithm>
#include <vector>

#include "engine/core/Object.h"

namespace skiff {

template <class T>
class ObjectRefList {
 public:
  void Add(T* obj) {
    if (!obj || std::any_of(mRefs.begin(), mRefs.end(), [obj](const ObjectRef<T>& r) { return r.get() == obj; }))
      return;
    mRefs.emplace_back(obj);
  }
  void Remove(T* obj) {
    std::erase_if(mRefs, [obj](const ObjectRef<T>& r) { return !r.get() || r.get() == obj; });
  }
  auto begin() const { return mRefs.begin(); }
  auto end() const { return mRefs.end(); }

 private:
  std::vector<ObjectRef<T>> mRefs;
};

}  // namespace skiff
