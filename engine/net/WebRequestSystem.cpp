#include "engine/net/WebRequestSystem.h"

#include <mutex>

#include <curl/curl.h>

#include "engine/core/Console.h"
#include "engine/net/WebRequest.h"

namespace skiff {

namespace {
// The most one poll spends handing over transfers that keep finishing.
constexpr auto POLL_BUDGET = std::chrono::milliseconds(4);

void InitCurlOnce() {
  // Process-wide and never undone: other engines (and threads) may still use it.
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) Console::Error("web requests: curl_global_init failed");
  });
}
}  // namespace

WebRequestSystem::WebRequestSystem(Engine& engine) {
  InitCurlOnce();
  mMulti = curl_multi_init();
  if (!mMulti) Console::Error("web requests: cannot create the transfer set");
  // Polled after tweens moved, before tasks resume: a task waiting on a
  // request resumes in the frame its request finished.
  engine.AddHook(
      FramePhase::AfterUpdate, "WebRequests", [this] { Poll(); }, After("Tweens"));
  // Between frames the transfers are served as their sockets move, so that
  // the frame rate does not cap the rate of finished transfers.
  engine.AddIdleServer([this](std::chrono::steady_clock::time_point until) { return Serve(until); },
                       [this] { return !mActive.empty(); });
}

WebRequestSystem::~WebRequestSystem() {
  auto active = std::move(mActive);
  mActive.clear();
  for (auto& [easy, request] : active) {
    curl_multi_remove_handle(static_cast<CURLM*>(mMulti), static_cast<CURL*>(easy));
    request->mSystem = nullptr;
    request->Fail("aborted");
  }
  if (mMulti) curl_multi_cleanup(static_cast<CURLM*>(mMulti));
}

bool WebRequestSystem::Add(std::shared_ptr<WebRequest> request) {
  if (!mMulti || !request->mEasy) return false;
  if (curl_multi_add_handle(static_cast<CURLM*>(mMulti), static_cast<CURL*>(request->mEasy)) != CURLM_OK) return false;
  request->mSystem = this;
  mActive.emplace(request->mEasy, std::move(request));
  // Start connecting and sending now; the frame's poll collects the answer.
  if (!mPolling) {
    int running = 0;
    curl_multi_perform(static_cast<CURLM*>(mMulti), &running);
  }
  return true;
}

void WebRequestSystem::Remove(WebRequest& request) {
  if (request.mSystem != this) return;
  request.mSystem = nullptr;
  curl_multi_remove_handle(static_cast<CURLM*>(mMulti), static_cast<CURL*>(request.mEasy));
  mActive.erase(request.mEasy);
}

void WebRequestSystem::Poll() {
  if (mActive.empty() || mPolling) return;
  mPolling = true;
  // Until nothing more finishes: a task woken by an end may start the next
  // request at once, and on a fast link that one may end within this poll
  // too. Bounded, so a busy link cannot hold the frame up.
  const auto deadline = std::chrono::steady_clock::now() + POLL_BUDGET;
  while (PerformOnce() > 0 && !mActive.empty() && std::chrono::steady_clock::now() < deadline) {
  }
  mPolling = false;
}

size_t WebRequestSystem::PerformOnce() {
  auto* multi = static_cast<CURLM*>(mMulti);
  int running = 0;
  CURLMcode rc = curl_multi_perform(multi, &running);
  if (rc != CURLM_OK) Console::Error(std::string("web requests: ") + curl_multi_strerror(rc));
  size_t finished = 0;
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    // The message dies with the handle's removal: copy it first.
    CURL* easy = msg->easy_handle;
    const CURLcode result = msg->data.result;
    curl_multi_remove_handle(multi, easy);
    auto it = mActive.find(easy);
    if (it == mActive.end()) continue;
    std::shared_ptr<WebRequest> request = std::move(it->second);
    mActive.erase(it);
    request->mSystem = nullptr;
    request->Complete(result);
    ++finished;
    // The waiting task goes on now, and may send its next request.
    if (const Waker waker = std::exchange(request->mWaker, {})) waker.Wake();
  }
  return finished;
}

bool WebRequestSystem::Serve(std::chrono::steady_clock::time_point until) {
  if (mActive.empty() || !mMulti) return false;
  while (!mActive.empty()) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= until) break;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(until - now);
    int events = 0;
    curl_multi_poll(static_cast<CURLM*>(mMulti), nullptr, 0, static_cast<int>(wait.count()), &events);
    Poll();
  }
  return true;
}

}  // namespace skiff
