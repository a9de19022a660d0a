#pragma once
// The engine's transfers: one curl multi handle, so connections to a host
// are kept and reused across requests. Advanced after Update without
// blocking, and between frames while the engine idles (Engine::Idle).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/core/Engine.h"

namespace skiff {

class WebRequest;

class WebRequestSystem : public EngineSystem {
 public:
  // What a hostile or broken server may cost; read by each request when sent.
  struct Limits {
    // A request that receives (or sends) no byte for this long fails, so
    // that its caller's retry takes over. Zero: no limit.
    std::chrono::milliseconds stall{20000};
    // Bodies kept in memory (Get, PostForm, error bodies) larger than this
    // fail the request. Zero: no limit.
    uint64_t maxMemoryBytes = 16 * 1024 * 1024;
  };

  explicit WebRequestSystem(Engine& engine);
  // Ends every transfer still running (each reads "aborted").
  ~WebRequestSystem() override;
  WebRequestSystem(const WebRequestSystem&) = delete;
  WebRequestSystem& operator=(const WebRequestSystem&) = delete;

  // The current engine's system (created on first use); null without an engine.

  size_t activeCount() const { return mActive.size(); }
  Limits& limits() { return mLimits; }
  // Moves data and completes finished transfers, waking the tasks waiting
  // on them, until nothing more finishes (within a few milliseconds).
  void Poll();
  // Waits for transfer activity until `until`, polling as sockets move.
  // False, at once, when no transfer runs.
  bool Serve(std::chrono::steady_clock::time_point until);

 private:
  friend class WebRequest;
  bool Add(std::shared_ptr<WebRequest> request);
  // Takes the request's easy handle out of the multi handle and drops the
  // system's reference (the caller keeps the request alive meanwhile).
  void Remove(WebRequest& request);
  // One perform and hand-over; the number of transfers that ended.
  size_t PerformOnce();

  void* mMulti = nullptr;                                          // CURLM*
  std::unordered_map<void*, std::shared_ptr<WebRequest>> mActive;  // by CURL*
  bool mPolling = false;
  Limits mLimits;
};

}  // namespace skiff
