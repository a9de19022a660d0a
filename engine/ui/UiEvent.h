#pragma once
// The typed events of the controls (a button's click, a slider's value...).
// C++ subscribes with a callback and gets a token back; scripts subscribe
// with a function and unsubscribe with the same function. Listeners run in
// the order they were added, on a snapshot: one added during a call runs
// from the next call on, one removed during a call is not called any more.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Console.h"
#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"

namespace skiff {

// A script function taken as a listener: the typed callback, and the
// function itself to find it again on removal.
template <class... A>
struct ScriptListener {
  std::function<void(A...)> fn;
  std::shared_ptr<ScriptCallable> callable;
};

template <class... A>
struct ScriptArg<ScriptListener<A...>> : ScriptArgSupported {
  static bool Fits(const ScriptStack& s, int i) { return s.TypeAt(i) == ScriptType::Function; }
  static ScriptListener<A...> Get(const ScriptStack& s, int i) {
    return {ScriptArg<std::function<void(A...)>>::Get(s, i), s.FunctionAt(i)};
  }
  static void Push(ScriptStack& s, const ScriptListener<A...>&) { s.PushNil(); }
  static std::string Name() { return ScriptArg<std::function<void(A...)>>::Name(); }
};

template <class... A>
class UiEvent {
 public:
  using Callback = std::function<void(A...)>;

  UiEvent() = default;
  UiEvent(const UiEvent&) = delete;
  UiEvent& operator=(const UiEvent&) = delete;
  // A listener may destroy the event's owner: a call in progress then
  // calls no one else.
  ~UiEvent() { RemoveAllListeners(); }

  // Returns the token RemoveListener takes; 0 for an empty callback.
  int AddListener(Callback fn) {
    if (!fn) return 0;
    auto e = std::make_shared<Entry>();
    e->token = ++mNextToken;
    e->fn = std::move(fn);
    mEntries.push_back(std::move(e));
    return mEntries.back()->token;
  }
  void RemoveListener(int token) {
    std::erase_if(mEntries, [&](const std::shared_ptr<Entry>& e) {
      if (e->token != token) return false;
      e->removed = true;
      return true;
    });
  }
  // Each script call adds one listener, as a C++ AddListener does.
  void AddScriptListener(const ScriptListener<A...>& l) {
    const int token = AddListener(l.fn);
    if (token) mEntries.back()->script = l.callable;
  }
  // Removes the latest listener added with the same script function.
  void RemoveScriptListener(const ScriptListener<A...>& l) {
    if (!l.callable) return;
    for (auto it = mEntries.rbegin(); it != mEntries.rend(); ++it)
      if ((*it)->script && (*it)->script->SameFunction(*l.callable)) return RemoveListener((*it)->token);
  }
  void RemoveAllListeners() {
    for (auto& e : mEntries) e->removed = true;
    mEntries.clear();
  }
  int listenerCount() const { return static_cast<int>(mEntries.size()); }

  // A listener's failure is logged and the others still run.
  void Invoke(A... args) {
    if (mEntries.empty()) return;
    const std::vector<std::shared_ptr<Entry>> snapshot = mEntries;
    for (const auto& e : snapshot) {
      if (e->removed) continue;
      try {
        e->fn(args...);
      } catch (const std::exception& ex) {
        Console::Error(std::string("UI event listener failed: ") + ex.what());
      }
    }
  }

 private:
  struct Entry {
    int token = 0;
    Callback fn;
    std::shared_ptr<ScriptCallable> script;
    bool removed = false;
  };
  std::vector<std::shared_ptr<Entry>> mEntries;
  int mNextToken = 0;
};

// The script-visible events, one class per shape. Each is owned by its
// control and dies with it.
#define SKIFF_UI_EVENT_CLASS(Class, ...)                           \
  class Class final : public Object, public UiEvent<__VA_ARGS__> { \
    SKIFF_OBJECT(Class)                                            \
  };

SKIFF_UI_EVENT_CLASS(ButtonClickedEvent)
SKIFF_UI_EVENT_CLASS(ToggleEvent, bool)
SKIFF_UI_EVENT_CLASS(SliderEvent, float)
SKIFF_UI_EVENT_CLASS(InputFieldEvent, std::string)
SKIFF_UI_EVENT_CLASS(DropdownEvent, int)

#undef SKIFF_UI_EVENT_CLASS

}  // namespace skiff
