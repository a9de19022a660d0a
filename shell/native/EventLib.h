#pragma once
// A named multicast event: handlers connect, Fire passes one data object to
// each of them in connection order. The handler list is an immutable snapshot
// swapped in by compare-and-swap, so handlers may connect and disconnect from
// several threads, and from inside a handler while Fire runs (that Fire keeps
// the list it started with).
#include <any>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace skiff::shell {

class EventLib {
 public:
  // Copies of a handler are the same handler: Disconnect finds it by identity.
  class EventHandler {
   public:
    EventHandler() = default;
    template <class F, class = std::enable_if_t<std::is_invocable_v<F&, const std::any&>>>
    EventHandler(F f) : fn_(std::make_shared<const std::function<void(const std::any&)>>(std::move(f))) {}
    void operator()(const std::any& data) const {
      if (fn_) (*fn_)(data);
    }
    bool operator==(const EventHandler& other) const { return fn_ == other.fn_; }
    explicit operator bool() const { return fn_ != nullptr; }

   private:
    std::shared_ptr<const std::function<void(const std::any&)>> fn_;
  };

  explicit EventLib(std::string name) : mName(std::move(name)) {}
  EventLib(const EventLib&) = delete;
  EventLib& operator=(const EventLib&) = delete;

  const std::string& Name() const { return mName; }
  void Connect(const EventHandler& handler);
  // Removes the most recently connected occurrence of `handler`.
  void Disconnect(const EventHandler& handler);
  void DisconnectAll();
  void Fire(const std::any& data) const;
  std::size_t HandlerCount() const;

 private:
  using List = std::vector<EventHandler>;
  std::shared_ptr<const List> snapshot() const;

  std::string mName;
  mutable std::mutex mLock;
  std::shared_ptr<const List> mHandler;
};

}  // namespace skiff::shell
