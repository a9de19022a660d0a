#include "engine/net/WebRequest.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <curl/curl.h>

#include "engine/net/WebRequestSystem.h"

namespace skiff {

namespace {
constexpr long CONNECT_TIMEOUT_MS = 15000;
constexpr long MAX_REDIRECTS = 20;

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
    if (!out.empty()) out.push_back('&');
    Escape(out, name);
    out.push_back('=');
    Escape(out, value);
  }
  return out;
}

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
  mEasy = easy;
  curl_easy_setopt(easy, CURLOPT_URL, mUrl.c_str());
  curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequest::OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebRequest::OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, mCurlError);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, CONNECT_TIMEOUT_MS);
  // No overall deadline: the platform decides when a transfer is abandoned.
  curl_easy_setopt(easy, CURLOPT_TIMEOUT, 0L);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 0L);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, 0L);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "Skiff");
  if (mKind == Kind::Post) {
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
    headers = curl_slist_append(headers, "Expect:");  // no 100-continue round trip
    mHeaders = headers;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(mPostBody.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, mPostBody.data());
  }
  if (!system->Add(shared_from_this())) Fail("cannot start the transfer");
}

void WebRequest::Abort() {
  if (mDone) return;
  auto keep = shared_from_this();  // the system may hold the last other reference
  mSent = true;
  Fail("aborted");
}

size_t WebRequest::OnBody(char* data, size_t size, size_t count, void* self) {
  return static_cast<WebRequest*>(self)->Receive(data, size * count);
}

size_t WebRequest::OnHeader(char* data, size_t size, size_t count, void* self) {
  auto* r = static_cast<WebRequest*>(self);
  const size_t n = size * count;
  // Each response (redirects, interim answers) starts with its status line;
  // the last one is the final answer.
  if (n >= 5 && std::memcmp(data, "HTTP/", 5) == 0) {
    std::string line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
    r->mStatusLine = std::move(line);
  }
  return n;
}

size_t WebRequest::Receive(const char* data, size_t n) {
  long code = 0;
  curl_easy_getinfo(static_cast<CURL*>(mEasy), CURLINFO_RESPONSE_CODE, &code);
  mDownloaded += n;
  if (mKind != Kind::File || code >= 400) {
    mText.append(data, n);
    return n;
  }
  if (!mFile && !OpenFile()) return 0;
  if (std::fwrite(data, 1, n, mFile) != n) {
    mWriteError = "cannot write " + mFilePath + ": " + std::strerror(errno);
    return 0;
  }
  return n;
}

bool WebRequest::OpenFile() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path path(mFilePath);
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  mFile = std::fopen(mFilePath.c_str(), "wb");
  if (!mFile) {
    mWriteError = "cannot write " + mFilePath + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

void WebRequest::Complete(int curlCode) {
  const auto code = static_cast<CURLcode>(curlCode);
  curl_easy_getinfo(static_cast<CURL*>(mEasy), CURLINFO_RESPONSE_CODE, &mResponseCode);
  // An empty successful body still yields the file.
  if (code == CURLE_OK && mKind == Kind::File && mResponseCode < 400 && !mFile) OpenFile();
  if (mFile) {
    if (std::fclose(mFile) != 0 && mWriteError.empty())
      mWriteError = "cannot write " + mFilePath + ": " + std::strerror(errno);
    mFile = nullptr;
  }
  if (!mWriteError.empty()) {
    mError = mWriteError;
  } else if (code != CURLE_OK) {
    mError = Describe(code, mCurlError);
  } else if (mResponseCode >= 400) {
    mError = mStatusLine.empty() ? "HTTP " + std::to_string(mResponseCode) : mStatusLine;
  }
  ReleaseHandle();
  mDone = true;
}

void WebRequest::Fail(std::string error) {
  if (mSystem) mSystem->Remove(*this);
  if (mFile) {
    std::fclose(mFile);
    mFile = nullptr;
  }
  ReleaseHandle();
  mError = std::move(error);
  mDone = true;
}

void WebRequest::ReleaseHandle() {
  if (mEasy) curl_easy_cleanup(static_cast<CURL*>(mEasy));
  mEasy = nullptr;
  if (mHeaders) curl_slist_free_all(static_cast<curl_slist*>(mHeaders));
  mHeaders = nullptr;
}

}  // namespace skiff
