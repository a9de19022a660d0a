#pragma once
// One HTTP(S) transfer run by the engine's WebRequestSystem on the main
// thread, never blocking. Keep the shared_ptr and wait with `co_await *req`
// (the task goes on in the very poll that ends the transfer) or by checking
// isDone().
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/task/Task.h"

namespace skiff {

class WebRequestSystem;

class WebRequest : public std::enable_shared_from_this<WebRequest> {
 public:
  // The body is kept in memory (text()).
  static std::shared_ptr<WebRequest> Get(std::string url);
  // The body goes into `path` as it arrives; the file (and missing parent
  // folders) is created at the first byte of a successful response, or at
  // the end when the body is empty. A failed transfer leaves what arrived.
  // An error response's body (status >= 400) stays in text() instead.
  static std::shared_ptr<WebRequest> GetToFile(std::string url, std::string path);
  // application/x-www-form-urlencoded; names and values are escaped.
  static std::shared_ptr<WebRequest> PostForm(std::string url, std::vector<std::pair<std::string, std::string>> fields);

  ~WebRequest();
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  // GetToFile: the most the file may receive (the size the caller expects).
  // A body announced or streamed beyond it fails at once, the file holding
  // no more than `bytes`. Set before Send.
  void SetMaxBytes(uint64_t bytes) { mMaxBytes = bytes; }
  // GetToFile: `path` already holds the first `offset` bytes; asks for the
  // rest. A 206 answer starting there appends, a 200 answer starts the file
  // over, a 206 starting elsewhere fails. Set before Send.
  void SetResumeFrom(uint64_t offset) { mResumeFrom = offset; }

  // Starts the transfer on the current engine; no-op once sent (or aborted).
  // Limits (WebRequestSystem::Limits): the stall limit, the in-memory body
  // limit, at most 5 redirects, http and https only, never https to http.
  void Send();
  // Stops it; it then reads done with error "aborted". No-op once done.
  void Abort();

  bool isDone() const { return mDone; }
  // A network failure, or a final HTTP status >= 400.
  bool isError() const { return !mError.empty(); }
  long responseCode() const { return mResponseCode; }
  // The final status line ("HTTP/1.1 404 Not Found") for HTTP errors, the
  // transfer library's message for network failures; empty on success.
  const std::string& error() const { return mError; }
  const std::string& text() const { return mText; }
  // Body bytes received by this transfer.
  uint64_t downloadedBytes() const { return mDownloaded; }
  // GetToFile: the bytes the file holds, those it was resumed from included.
  uint64_t fileBytes() const { return mFileBytes; }
  // The body broke a limit (too large for memory or for the file's size),
  // so what arrived is not worth keeping.
  bool overLimit() const { return mOverLimit; }
  const std::string& url() const { return mUrl; }
  const std::string& filePath() const { return mFilePath; }
  bool sent() const { return mSent; }

  // co_await *req, or co_await WebRequest::AnyDone(list): resumes in the
  // poll that ends a transfer (one of the list's); with `orNextFrame`, also
  // at the next frame at the latest (to show progress meanwhile).
  struct DoneAwaiter {
    std::vector<WebRequest*> requests;
    bool orNextFrame = false;
    bool await_ready() const noexcept {
      for (const WebRequest* r : requests)
        if (r->isDone()) return true;
      return false;
    }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
      const Waker waker = detail::SetWait(h.promise().entry, h, Spec());
      for (WebRequest* r : requests) r->mWaker = waker;
    }
    void await_resume() const noexcept {}
    detail::WaitSpec Spec() const;
  };
  DoneAwaiter operator co_await() { return {{this}, false}; }
  static DoneAwaiter AnyDone(std::vector<WebRequest*> requests, bool orNextFrame) {
    return {std::move(requests), orNextFrame};
  }

  // Whether a redirect from a page (https or not) to `location` (a Location
  // header's value, absolute or relative) is followed.
  static bool RedirectAllowed(bool fromHttps, std::string_view location);

  // "a=1&b=x%20y": names and values percent-escaped except A-Z a-z 0-9 - . _ ~
  static std::string EncodeForm(const std::vector<std::pair<std::string, std::string>>& fields);
  // A relative file path for a URL: every byte of each segment escaped the
  // same way, the '/' between segments kept ("my notes/#1.txt" ->
  // "my%20notes/%231.txt").
  static std::string EscapePath(std::string_view path);

 private:
  friend class WebRequestSystem;
  enum class Kind { Memory, File, Post };
  WebRequest(Kind kind, std::string url);

  static size_t OnBody(char* data, size_t size, size_t count, void* self);
  static size_t OnHeader(char* data, size_t size, size_t count, void* self);
  static int OnProgress(void* self, int64_t downTotal, int64_t downNow, int64_t upTotal, int64_t upNow);
  size_t Header(const char* data, size_t n);
  size_t Receive(const char* data, size_t n);
  // The body limit for the current response: the file's maximum for a
  // successful download, the memory limit otherwise.
  std::optional<uint64_t> BodyLimit(long code) const;
  static std::string TooLarge(bool file, uint64_t limit, std::optional<uint64_t> announced);
  bool OpenFile();
  // A 206 answer: the file is cut back to the offset asked for, if needed.
  bool OpenForAppend();
  void Buffer();
  // Called by the system when curl reports the transfer over.
  void Complete(int curlCode);
  // Ends the request with `error` without asking curl; detaches from the system.
  void Fail(std::string error);
  void ReleaseHandle();

  Kind mKind;
  std::string mUrl;
  std::string mFilePath;
  std::string mPostBody;
  std::string mText;
  std::string mError;
  std::string mStatusLine;
  std::string mLocalError;  // why a callback stopped the transfer
  long mResponseCode = 0;
  uint64_t mDownloaded = 0;
  uint64_t mFileBytes = 0;
  std::optional<uint64_t> mMaxBytes;
  uint64_t mResumeFrom = 0;
  std::optional<uint64_t> mRangeStart;  // of a 206 answer's Content-Range
  uint64_t mMaxMemory = 0;
  std::chrono::milliseconds mStallLimit{0};
  std::chrono::steady_clock::time_point mLastActivity;
  int64_t mSeenDown = 0, mSeenUp = 0;  // progress counters at the last activity
  long mHeaderCode = 0;                // status of the response whose headers arrive
  bool mHttpsSeen = false;             // some hop of the transfer was https
  bool mSent = false;
  bool mDone = false;
  bool mOverLimit = false;
  Waker mWaker;  // the task waiting for the end, woken by the system's poll
  std::FILE* mFile = nullptr;
  std::unique_ptr<char[]> mFileBuffer;  // outlives mFile's use of it
  void* mEasy = nullptr;                // CURL*
  void* mHeaders = nullptr;             // curl_slist*
  WebRequestSystem* mSystem = nullptr;  // while in flight
  char mCurlError[256] = {};
};

}  // namespace skiff
