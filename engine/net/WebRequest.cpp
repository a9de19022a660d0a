/*
 * Runs one HTTP transfer through a libcurl easy handle, into memory or into a file. Send()
 * configures the handle and gives it to the WebRequestSystem; curl then calls OnHeader, OnBody and
 * OnProgress, which enforce redirect, size and stall rules. A callback that wants to stop stores
 * its reason in mLocalError and returns a value curl treats as failure. Complete() turns the
 * outcome into mError, while Fail() ends a request early; both release the handle before setting
 * mDone. A request is sent at most once.
 */
#include "engine/net/WebRequest.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <curl/curl.h>

#include "engine/net/WebRequestSystem.h"

namespace skiff {

namespace {
constexpr long CONNECT_TIMEOUT_MS = 15000;
constexpr long MAX_REDIRECTS = 5;
constexpr size_t FILE_BUFFER = 64 * 1024;

// Only text is lowered, so prefix has to be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::string Duration(std::chrono::milliseconds d) {
  // 2000 ms prints as "2 s", while 1500 ms stays "1500 ms" so that nothing is rounded away.
  if (d.count() % 1000 == 0) return std::to_string(d.count() / 1000) + " s";
  return std::to_string(d.count()) + " ms";
}

std::string Describe(CURLcode code, const char* detail) {
  std::string text = curl_easy_strerror(code);
  std::string more = detail ? detail : "";
  while (!more.empty() && (more.back() == '\n' || more.back() == '\r')) more.pop_back();
  if (more.empty() || more == text) return text;
  // curl's detail often already ends with the generic message.
  if (more.size() >= text.size() && more.compare(more.size() - text.size(), text.size(), text) == 0) return more;
  return text + ": " + more;
}
}  // namespace

WebRequest::WebRequest(Kind kind, std::string url) : mKind(kind), mUrl(std::move(url)) {}

WebRequest::~WebRequest() {
  // The system holds a reference while in flight, so only idle handles remain.
  if (mFile) std::fclose(mFile);
  ReleaseHandle();
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
  // Send() and Abort() use shared_from_this(), which needs the request to be owned by a
  // shared_ptr; the factories see to that.
  return std::shared_ptr<WebRequest>(new WebRequest(Kind::Memory, std::move(url)));
}

std::shared_ptr<WebRequest> WebRequest::GetToFile(std::string url, std::string path) {
  std::shared_ptr<WebRequest> r(new WebRequest(Kind::File, std::move(url)));
  r->mFilePath = std::move(path);
  return r;
}

std::shared_ptr<WebRequest> WebRequest::PostForm(std::string url,
                                                 std::vector<std::pair<std::string, std::string>> fields) {
  std::shared_ptr<WebRequest> r(new WebRequest(Kind::Post, std::move(url)));
  r->mPostBody = EncodeForm(fields);
  return r;
}

namespace {
// Percent-escapes every byte but A-Z a-z 0-9 - . _ ~
void Escape(std::string& out, std::string_view s) {
  static const char* HEX = "0123456789ABCDEF";
  // Taken as unsigned, or bytes above 127 would give a negative index into HEX. A space becomes
  // %20.
  for (unsigned char c : s) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(HEX[c >> 4]);
      out.push_back(HEX[c & 15]);
    }
  }
}
}  // namespace

std::string WebRequest::EncodeForm(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string out;
  for (const auto& [name, value] : fields) {
    // The '=' is written even for an empty name and value, so out is non-empty from the second
    // field on.
    if (!out.empty()) out.push_back('&');
    Escape(out, name);
    out.push_back('=');
    Escape(out, value);
  }
  return out;
}

// Escapes the segments between slashes and keeps the slashes: "a b/c" becomes "a%20b/c". The input
// must not be escaped yet, since "%20" would turn into "%2520".
std::string WebRequest::EscapePath(std::string_view path) {
  std::string out;
  for (size_t start = 0;;) {
    const size_t slash = path.find('/', start);
    Escape(out, path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) return out;
    out.push_back('/');
    start = slash + 1;
  }
}

void WebRequest::Send() {
  // Abort() sets mSent too, so a request aborted before it was sent does not start later.
  if (mSent) return;
  mSent = true;
  Engine* engine = Engine::Instance();
  WebRequestSystem* system = engine ? &engine->System<WebRequestSystem>() : nullptr;
  if (!system) {
    Fail("no engine");
    return;
  }
  CURL* easy = curl_easy_init();
  if (!easy) {
    Fail("cannot create a transfer");
    return;
  }
  // Stored before anything else can go wrong, so that Fail() and the destructor release the
  // handle.
  mEasy = easy;
  const WebRequestSystem::Limits& limits = system->limits();
  mMaxMemory = limits.maxMemoryBytes;
  mStallLimit = limits.stall;
  mLastActivity = std::chrono::steady_clock::now();
  curl_easy_setopt(easy, CURLOPT_URL, mUrl.c_str());
  // Curl keeps this as a raw pointer here and for the callbacks, so the request has to stay alive
  // until the handle is released.
  curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequest::OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebRequest::OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, mCurlError);
  // Keeps curl from using signals for its timeouts, which would affect the whole process.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
  // The header callback also refuses https to http and other schemes, with
  // a readable error; this is the transfer library's own guard.
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, CONNECT_TIMEOUT_MS);
  // No overall deadline (a large download may take long); a transfer that
  // stops moving fails after the stall limit instead (the progress callback).
  curl_easy_setopt(easy, CURLOPT_TIMEOUT, 0L);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 0L);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &WebRequest::OnProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
  // Curl calls the progress function only when NOPROGRESS is off; without this line the stall
  // check would not run.
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "Skiff");
  if (mKind == Kind::File && mResumeFrom > 0) {
    // A plain Range header: unlike the library's own resume, a 200 answer
    // is accepted (the file starts over).
    const std::string range = std::to_string(mResumeFrom) + "-";
    curl_easy_setopt(easy, CURLOPT_RANGE, range.c_str());  // copied by curl
  }
  if (mKind == Kind::Post) {
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
    headers = curl_slist_append(headers, "Expect:");  // no 100-continue round trip
    // Curl does not copy the list, so it is kept until ReleaseHandle().
    mHeaders = headers;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(mPostBody.size()));
    // Curl reads the body from this pointer without copying it, so mPostBody must not change
    // during the transfer. The explicit size above lets it contain zero bytes.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, mPostBody.data());
  }
  // Comes last, because the handle must be fully configured before the system can run it.
  if (!system->Add(shared_from_this())) Fail("cannot start the transfer");
}

void WebRequest::Abort() {
  if (mDone) return;
  auto keep = shared_from_this();  // the system may hold the last other reference
  mSent = true;
  Fail("aborted");
}

size_t WebRequest::OnBody(char* data, size_t size, size_t count, void* self) {
  // Curl aborts the transfer when the result differs from the byte count it passed; Receive() and
  // Header() return 0 to stop it.
  return static_cast<WebRequest*>(self)->Receive(data, size * count);
}

size_t WebRequest::OnHeader(char* data, size_t size, size_t count, void* self) {
  return static_cast<WebRequest*>(self)->Header(data, size * count);
}

int WebRequest::OnProgress(void* self, int64_t, int64_t downNow, int64_t, int64_t upNow) {
  auto* r = static_cast<WebRequest*>(self);
  const auto now = std::chrono::steady_clock::now();
  // The counters also move for bodies the library reads and drops (a
  // redirect's), so they count as activity too.
  if (downNow != r->mSeenDown || upNow != r->mSeenUp) {
    // Remembering both counters makes upload progress reset the stall clock as well, so a slow
    // POST is not taken for a stalled one.
    r->mSeenDown = downNow;
    r->mSeenUp = upNow;
    r->mLastActivity = now;
  }
  // A followed redirect's body never reaches Receive; it is read and
  // dropped, so it is bounded here.
  if (r->mHeaderCode >= 300 && r->mHeaderCode < 400 && r->mMaxMemory > 0 &&
      static_cast<uint64_t>(downNow) > r->mMaxMemory) {
    r->mLocalError = TooLarge(false, r->mMaxMemory, std::nullopt);
    r->mOverLimit = true;
    return 1;
  }
  // A stall limit of zero turns the check off. The nonzero return makes curl end the transfer.
  if (r->mStallLimit.count() > 0 && now - r->mLastActivity >= r->mStallLimit) {
    r->mLocalError = "no data received for " + Duration(r->mStallLimit);
    return 1;
  }
  return 0;
}

size_t WebRequest::Header(const char* data, size_t n) {
  mLastActivity = std::chrono::steady_clock::now();
  const std::string_view line(data, n);
  // Each response (redirects, interim answers) starts with its status line;
  // the last one is the final answer.
  if (line.starts_with("HTTP/")) {
    mStatusLine = std::string(Trim(line));
    // Cleared first, so that an unreadable status line does not keep the code of the response
    // before it. For "HTTP/1.1 206 Partial Content" the parse starts after the space and stops at
    // 206.
    mHeaderCode = 0;
    const size_t space = mStatusLine.find(' ');
    if (space != std::string::npos)
      std::from_chars(mStatusLine.data() + space + 1, mStatusLine.data() + mStatusLine.size(), mHeaderCode);
    const char* current = nullptr;
    curl_easy_getinfo(static_cast<CURL*>(mEasy), CURLINFO_EFFECTIVE_URL, &current);
    // Stays set for the rest of the chain, so a later hop to http is refused even if it is not the
    // one directly after https.
    if (current && StartsWithNoCase(current, "https:")) mHttpsSeen = true;
    // A range announced by an earlier response must not vouch for this one.
    mRangeStart.reset();
    return n;
  }
  const bool redirect = mHeaderCode >= 300 && mHeaderCode < 400;
  if (redirect && StartsWithNoCase(line, "location:")) {
    const std::string_view location = Trim(line.substr(9));
    if (!RedirectAllowed(mHttpsSeen, location)) {
      mLocalError = "redirect refused: " + std::string(location);
      return 0;
    }
  } else if (!redirect && StartsWithNoCase(line, "content-length:")) {
    // An announced body over the limit fails before its first byte; an
    // appended one adds to the bytes the file holds.
    const std::string_view value = Trim(line.substr(15));
    uint64_t announced = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), announced);
    // With a limit of 1000, 600 bytes held and 500 announced, 600 > 1000 - 500 refuses the answer.
    // The test announced > *limit comes first so that the subtraction cannot wrap. A number too
    // big for 64 bits counts as over the limit, while an unreadable one is ignored and left to the
    // check in Receive().
    const uint64_t held = mHeaderCode == 206 ? mResumeFrom : 0;
    const std::optional<uint64_t> limit = BodyLimit(mHeaderCode);
    if (limit && (ec == std::errc::result_out_of_range ||
                  (ec == std::errc() && (announced > *limit || held > *limit - announced)))) {
      mLocalError = TooLarge(mKind == Kind::File && mHeaderCode < 400, *limit,
                             ec == std::errc() ? std::optional(announced) : std::nullopt);
      mOverLimit = true;
      return 0;
    }
  } else if (mHeaderCode == 206 && StartsWithNoCase(line, "content-range:")) {
    // "bytes START-END/TOTAL"
    std::string_view value = Trim(line.substr(14));
    if (StartsWithNoCase(value, "bytes ")) {
      value.remove_prefix(6);
      uint64_t start = 0;
      // "bytes 600-999/1000" stores 600. If the number cannot be read, mRangeStart stays empty and
      // OpenForAppend() refuses the answer.
      if (std::from_chars(value.data(), value.data() + value.size(), start).ec == std::errc()) mRangeStart = start;
    }
  }
  return n;
}

bool WebRequest::RedirectAllowed(bool fromHttps, std::string_view location) {
  // A scheme is letters, digits, "+", "-", "." before the first ":", starting
  // with a letter; anything else is a reference relative to the page.
  size_t i = 0;
  while (i < location.size() && (std::isalnum(static_cast<unsigned char>(location[i])) || location[i] == '+' ||
                                 location[i] == '-' || location[i] == '.'))
    ++i;
  const bool hasScheme =
      i > 0 && i < location.size() && location[i] == ':' && std::isalpha(static_cast<unsigned char>(location[0]));
  if (!hasScheme) return true;
  const std::string_view scheme = location.substr(0, i + 1);
  if (StartsWithNoCase(scheme, "https:")) return true;
  return StartsWithNoCase(scheme, "http:") && !fromHttps;
}

std::optional<uint64_t> WebRequest::BodyLimit(long code) const {
  // Error bodies of a file request are collected in memory, so they fall under the memory limit,
  // where 0 means unlimited.
  if (mKind == Kind::File && code < 400) return mMaxBytes;
  if (mMaxMemory == 0) return std::nullopt;
  return mMaxMemory;
}

std::string WebRequest::TooLarge(bool file, uint64_t limit, std::optional<uint64_t> announced) {
  std::string text = file ? "download larger than expected (" : "response too large (";
  text += announced ? std::to_string(*announced) + " bytes announced" : "more than " + std::to_string(limit) + " bytes";
  return text + ", limit " + std::to_string(limit) + ")";
}

size_t WebRequest::Receive(const char* data, size_t n) {
  mLastActivity = std::chrono::steady_clock::now();
  long code = 0;
  curl_easy_getinfo(static_cast<CURL*>(mEasy), CURLINFO_RESPONSE_CODE, &code);
  const bool toFile = mKind == Kind::File && code < 400;
  // The file is opened only when a body below 400 arrives, so an error answer leaves an existing
  // file untouched. A 206 continues it, other codes start it over. This has to precede the size
  // check, because opening sets mFileBytes.
  if (toFile && !mFile && !(code == 206 ? OpenForAppend() : OpenFile())) return 0;
  // Bodies without a length (chunked, or up to the close) are bounded here.
  const uint64_t held = toFile ? mFileBytes : mText.size();
  // The whole piece is refused before any of it is stored: with a limit of 1000 and 900 held, 100
  // bytes pass and 101 fail.
  if (const std::optional<uint64_t> limit = BodyLimit(code); limit && held + n > *limit) {
    mLocalError = TooLarge(toFile, *limit, std::nullopt);
    mOverLimit = true;
    return 0;
  }
  if (!toFile) {
    mText.append(data, n);
    mDownloaded += n;
    return n;
  }
  if (std::fwrite(data, 1, n, mFile) != n) {
    mLocalError = "cannot write " + mFilePath + ": " + std::strerror(errno);
    return 0;
  }
  mFileBytes += n;
  mDownloaded += n;
  return n;
}

bool WebRequest::OpenFile() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path path(mFilePath);
  // The error code is not looked at, since a missing directory shows up as a failed fopen just
  // below.
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  mFile = std::fopen(mFilePath.c_str(), "wb");
  mFileBytes = 0;
  if (!mFile) {
    mLocalError = "cannot write " + mFilePath + ": " + std::strerror(errno);
    return false;
  }
  Buffer();
  return true;
}

bool WebRequest::OpenForAppend() {
  // An empty mRangeStart compares unequal to a number, so a 206 without a readable range is
  // refused as well. Appending from another offset would corrupt the file.
  if (mResumeFrom == 0 || mRangeStart != mResumeFrom) {
    mLocalError = "unexpected partial answer (asked from byte " + std::to_string(mResumeFrom) + ", got " +
                  (mRangeStart ? "byte " + std::to_string(*mRangeStart) : std::string("no range")) + ")";
    return false;
  }
  std::error_code ec;
  const uint64_t size = std::filesystem::file_size(mFilePath, ec);
  // A file longer than the resume point is cut back: with 650 bytes on disk and a resume from 600,
  // the last 50 are dropped and received again. The size means nothing when ec is set, so ec is
  // tested first.
  if (!ec && size > mResumeFrom) std::filesystem::resize_file(mFilePath, mResumeFrom, ec);
  if (ec || size < mResumeFrom) {
    mLocalError = "cannot resume " + mFilePath + ": " + (ec ? ec.message() : "the file is shorter than before");
    return false;
  }
  mFile = std::fopen(mFilePath.c_str(), "ab");
  if (!mFile) {
    mLocalError = "cannot write " + mFilePath + ": " + std::strerror(errno);
    return false;
  }
  Buffer();
  // Starts at the resumed bytes, so the limit applies to the whole file and not just to the new
  // part.
  mFileBytes = mResumeFrom;
  return true;
}

void WebRequest::Buffer() {
  // Most downloads then reach the disk in one write.
  mFileBuffer = std::make_unique<char[]>(FILE_BUFFER);
  // Must run before the first write to the stream. The stream uses mFileBuffer until fclose, which
  // is why the buffer is a member and the destructor closes the file before members go away.
  std::setvbuf(mFile, mFileBuffer.get(), _IOFBF, FILE_BUFFER);
}

detail::WaitSpec WebRequest::DoneAwaiter::Spec() const {
  // The poll wakes the task; the predicate is the fallback for an end that
  // no poll reported (an abort).
  if (orNextFrame) return {detail::WaitSpec::NextFrame};
  return {detail::WaitSpec::Predicate, 0, [list = requests] {
            // One finished request is enough to end the wait. The list holds plain pointers, so
            // the requests must outlive it.
            for (const WebRequest* r : list)
              if (r->isDone()) return true;
            return false;
          }};
}

void WebRequest::Complete(int curlCode) {
  const auto code = static_cast<CURLcode>(curlCode);
  // Has to be read before ReleaseHandle() destroys the handle.
  curl_easy_getinfo(static_cast<CURL*>(mEasy), CURLINFO_RESPONSE_CODE, &mResponseCode);
  // An empty successful body still yields the file.
  if (code == CURLE_OK && mKind == Kind::File && mResponseCode < 400 && !mFile)
    mResponseCode == 206 ? OpenForAppend() : OpenFile();
  if (mFile) {
    // Closing flushes the buffer, so a full disk may only show up here. An error recorded earlier
    // is kept, as it is closer to the cause.
    if (std::fclose(mFile) != 0 && mLocalError.empty())
      mLocalError = "cannot write " + mFilePath + ": " + std::strerror(errno);
    mFile = nullptr;
  }
  // A callback that stopped the transfer also leaves a generic curl error in code; the stored text
  // names the real reason and therefore goes first.
  if (!mLocalError.empty()) {
    mError = mLocalError;
  } else if (code == CURLE_TOO_MANY_REDIRECTS) {
    mError = "too many redirects (more than " + std::to_string(MAX_REDIRECTS) + ")";
  } else if (code != CURLE_OK) {
    mError = Describe(code, mCurlError);
  } else if (mResponseCode >= 400) {
    // Curl reports success for an HTTP error status here, so it is turned into an error by hand.
    // The body received with it stays in mText.
    mError = mStatusLine.empty() ? "HTTP " + std::to_string(mResponseCode) : mStatusLine;
  }
  ReleaseHandle();
  mDone = true;
}

void WebRequest::Fail(std::string error) {
  // The system lets go of the request before ReleaseHandle() destroys the handle it was running.
  // mSystem is null for a request that never got that far.
  if (mSystem) mSystem->Remove(*this);
  if (mFile) {
    // What was received so far is flushed and stays on disk; the partial file is not deleted.
    std::fclose(mFile);
    mFile = nullptr;
  }
  ReleaseHandle();
  mError = std::move(error);
  mDone = true;
}

void WebRequest::ReleaseHandle() {
  if (mEasy) curl_easy_cleanup(static_cast<CURL*>(mEasy));
  // Cleared so that a second call, such as the destructor's after Complete(), does nothing. The
  // header list is freed after the handle that refers to it.
  mEasy = nullptr;
  if (mHeaders) curl_slist_free_all(static_cast<curl_slist*>(mHeaders));
  mHeaders = nullptr;
}

}  // namespace skiff
