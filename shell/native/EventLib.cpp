/*
 * Keeps the handlers in an immutable list that is copied, changed and swapped under a mutex. Fire
 * takes a snapshot and calls the handlers outside the lock, so they may connect or disconnect;
 * such changes show from the next Fire on.
 */
#include "shell/native/EventLib.h"

#include <algorithm>
#include <utility>

namespace skiff::shell {

std::shared_ptr<const EventLib::List> EventLib::snapshot() const {
  std::lock_guard lock(mLock);
  return mHandler;
}

void EventLib::Connect(const EventHandler& handler) {
  if (!handler) return;
  std::shared_ptr<const List> old;  // released after the lock: a handler's captures may reach back here
  std::lock_guard lock(mLock);
  auto next = std::make_shared<List>(mHandler ? *mHandler : List{});
  next->push_back(handler);
  old = std::exchange(mHandler, std::move(next));
}

void EventLib::Disconnect(const EventHandler& handler) {
  std::shared_ptr<const List> old;
  std::lock_guard lock(mLock);
  if (!mHandler) return;
  auto it = std::find(mHandler->rbegin(), mHandler->rend(), handler);
  if (it == mHandler->rend()) return;
  auto next = std::make_shared<List>(*mHandler);
  // Turns the reverse iterator into a forward index: with A, B, A connected, removing A gives
  // distance 3, so index 2 goes.
  next->erase(next->begin() + (std::distance(it, mHandler->rend()) - 1));
  // An emptied list is stored as null, which Fire and HandlerCount treat as no handlers.
  old = std::exchange(mHandler, next->empty() ? nullptr : std::move(next));
}

void EventLib::DisconnectAll() {
  std::shared_ptr<const List> old;
  std::lock_guard lock(mLock);
  old.swap(mHandler);
}

void EventLib::Fire(const std::any& data) const {
  const std::shared_ptr<const List> list = snapshot();
  if (!list) return;
  for (const EventHandler& h : *list) h(data);
}

std::size_t EventLib::HandlerCount() const {
  const std::shared_ptr<const List> list = snapshot();
  return list ? list->size() : 0;
}

}  // namespace skiff::shell
