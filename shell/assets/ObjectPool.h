#pragma once
// A stack of idle elements of any type, with optional hooks run when an
// element is handed out and when it comes back. The pool never creates
// elements itself: callers release what they made and get it back later.
#include <concepts>
#include <cstdint>
#include <functional>
#include <stack>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Console.h"

namespace skiff::shell {

// Lets the manager keep typed pools of different element types in one map.
class ObjectPoolBase {
 public:
  virtual ~ObjectPoolBase() = default;
};

template <class T>
class ObjectPool : public ObjectPoolBase {
 public:
  using Action = std::function<void(T&)>;

  explicit ObjectPool(Action actionOnGet = {}, Action actionOnRelease = {})
      : m_ActionOnGet(std::move(actionOnGet)), m_ActionOnRelease(std::move(actionOnRelease)) {}

  // The top idle element, or a default T (and no hook) when none is idle.
  T Get() {
    if (m_Stack.empty()) return T{};
    T element = std::move(m_Stack.top());
    m_Stack.pop();
    if (m_ActionOnGet) m_ActionOnGet(element);
    return element;
  }

  // Pushes the element back. Releasing the element that is already on top is
  // reported but still goes through, so the caller's bug stays visible.
  void Release(T element) {
    if constexpr (std::equality_comparable<T>) {
      if (!m_Stack.empty() && m_Stack.top() == element)
        Console::Error("Internal error. Trying to destroy object that is already released to pool.");
    }
    if (m_ActionOnRelease) m_ActionOnRelease(element);
    m_Stack.push(std::move(element));
  }

  // Elements the pool created; it creates none.
  int countAll() const { return mCountAll; }
  int countInactive() const { return static_cast<int>(m_Stack.size()); }
  int countActive() const { return countAll() - countInactive(); }

 protected:
  std::stack<T, std::vector<T>> m_Stack;
  Action m_ActionOnGet;
  Action m_ActionOnRelease;

 private:
  int32_t mCountAll = 0;
};

namespace detail {
template <class T>
concept HasStaticType = requires {
  {T::StaticType()};
};
}  // namespace detail

// The name a typed pool is stored under. Registered types (and pointers to
// them) use their registered simple name; any other element type must
// specialise this trait with a `static std::string_view Get()`, e.g.
//   template <> struct PoolTypeName<Bullet> {
//     static std::string_view Get() { return "Bullet"; }
//   };
template <class T>
struct PoolTypeName {
  static std::string_view Get() {
    using U = std::remove_cv_t<std::remove_pointer_t<T>>;
    static_assert(detail::HasStaticType<U>,
                  "specialise skiff::shell::PoolTypeName<T> for element types that are not registered");
    return U::StaticType()->name;
  }
};

}  // namespace skiff::shell
