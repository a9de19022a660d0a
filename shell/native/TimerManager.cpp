/*
 * Runs registered callbacks once per pass on a repeating engine schedule. The methods that take an
 * entry only append it to the shared list or set its flags; Run does the calling and is the one
 * place that erases. Starting and stopping the timer changes the schedule, not the entries.
 */
#include "shell/native/TimerManager.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/task/Invoker.h"
#include "shell/core/AppConst.h"

namespace skiff::shell {

// The entries are host callbacks, so only the schedule is script-visible.
SKIFF_DEFINE_TYPE(TimerManager, Manager::StaticType()) {
  t.describe("The interval timer that runs host timer entries (the socket's connect time-out).");
  t.method("StartTimer", &TimerManager::StartTimer, "Runs a timer pass now, then every `value` seconds of game time.")
      .params("value");
  t.method("StopTimer", &TimerManager::StopTimer, "Cancels the timer's schedule.");
  t.readWrite("Interval", &TimerManager::Interval, &TimerManager::setInterval,
              "The interval in seconds; writing only stores it.");
}

TimerManager::~TimerManager() { StopTimer(); }

void TimerManager::OnStart() { StartTimer(static_cast<float>(AppConst::TimerInterval)); }

void TimerManager::StartTimer(float value) {
  interval = value;
  // Cancels the old schedule before its handle is overwritten; otherwise it would keep running
  // passes beside the new one.
  StopTimer();
  Engine* engine = Engine::Instance();
  if (!engine) return;
  mSchedule = engine->System<Invoker>().Repeat(this, value, [this] { Run(); });
}

void TimerManager::StopTimer() {
  if (!mSchedule) return;
  if (Engine* engine = Engine::Instance()) engine->System<Invoker>().Cancel(mSchedule);
  mSchedule = 0;
}

TimerInfo* TimerManager::Find(const std::shared_ptr<TimerInfo>& info) const {
  auto it = std::find(objects.begin(), objects.end(), info);
  return it == objects.end() ? nullptr : it->get();
}

void TimerManager::AddTimerEvent(const std::shared_ptr<TimerInfo>& info) {
  // A second copy would run twice per pass, so a known entry is left alone, even one marked for
  // removal; the caller clears that mark itself, as SocketClient::Connect does.
  if (info && !Find(info)) objects.push_back(info);
}
void TimerManager::RemoveTimerEvent(const std::shared_ptr<TimerInfo>& info) {
  // Only marked, so a callback can remove itself or others without shifting the list under Run.
  if (TimerInfo* e = Find(info)) e->remove = true;
}
void TimerManager::StopTimerEvent(const std::shared_ptr<TimerInfo>& info) {
  if (TimerInfo* e = Find(info)) e->stop = true;
}
void TimerManager::ResumeTimerEvent(const std::shared_ptr<TimerInfo>& info) {
  if (TimerInfo* e = Find(info)) e->remove = false;
}

void TimerManager::Run() {
  if (objects.empty()) return;
  // A callback may add entries: those wait for the next pass.
  const size_t count = objects.size();
  for (size_t i = 0; i < count && i < objects.size(); ++i) {
    std::shared_ptr<TimerInfo> e = objects[i];  // kept alive through its callback
    if (e->remove || e->stop) continue;
    if (e->callback) e->callback();
    // Counted after the call, so a callback sees 0 on its first pass; the socket's time-out of 8
    // ticks is therefore met on the ninth.
    ++e->tick;
  }
  objects.erase(std::remove_if(objects.begin(), objects.end(), [](const auto& e) { return e->remove; }), objects.end());
}

}  // namespace skiff::shell
