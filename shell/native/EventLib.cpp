#include "shell/native/EventLib.h"

#include <algorithm>

namespace skiff::shell {

template <class Edit>
void EventLib::replace(Edit edit) {
  std::shared_ptr<const List> old = mHandler.load();
  for (;;) {
    auto next = std::make_shared<List>(old ? *old : List{});
    if (!edit(*next)) return;
    std::shared_ptr<const List> fresh = next->empty() ? nullptr : std::move(next);
    if (mHandler.compare_exchange_weak(old, fresh)) return;
  }
}

void EventLib::Connect(const EventHandler& handler) {
  if (!handler) return;
  replace([&](List& l) {
    l.push_back(handler);
    return true;
  });
}

void EventLib::Disconnect(const EventHandler& handler) {
  replace([&](List& l) {
    auto it = std::find(l.rbegin(), l.rend(), handler);
    if (it == l.rend()) return false;
    l.erase(std::next(it).base());
    return true;
  });
}

void EventLib::DisconnectAll() { mHandler.store(nullptr); }

void EventLib::Fire(const std::any& data) const {
  const std::shared_ptr<const List> list = mHandler.load();
  if (!list) return;
  for (const EventHandler& h : *list) h(data);
}

std::size_t EventLib::HandlerCount() const {
  const std::shared_ptr<const List> list = mHandler.load();
  return list ? list->size() : 0;
}

}  // namespace skiff::shell
