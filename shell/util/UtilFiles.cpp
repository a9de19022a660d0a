// Util: the log file, digests and file reading.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include <openssl/evp.h>

#include "engine/core/Application.h"
#include "shell/util/Util.h"

namespace skiff::shell {
namespace fs = std::filesystem;

namespace {

// The result of fclose is dropped here, which suits files that are only read; LogFile closes by
// hand because it needs that result.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string Cause(const std::string& what, const std::string& path, int err) {
  return what + " '" + path + "': " + std::strerror(err);
}

// Never returns an empty File. errno is cleared first and EIO stands in when fopen fails without
// setting it, so the message does not show a stale cause or "Success".
File Open(const std::string& path, const char* mode, const char* what) {
  errno = 0;
  File f(std::fopen(path.c_str(), mode));
  if (!f) throw std::runtime_error(Cause(what, path, errno ? errno : EIO));
  return f;
}

std::string ReadBytes(const std::string& path) {
  File f = Open(path, "rb", "cannot open");
  std::string data;
  char buf[64 * 1024];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) data.append(buf, n);
  // fread returns 0 both at the end of the file and on an error; only ferror tells them apart, and
  // without it a partial read would pass as the full content.
  if (std::ferror(f.get())) throw std::runtime_error(Cause("cannot read", path, errno ? errno : EIO));
  return data;
}

// The high half of each byte comes first: 0xA7 gives 10 and 7, so "a7". The 16 bytes of an MD5
// digest become 32 digits.
std::string Hex(const unsigned char* bytes, unsigned int n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (unsigned int i = 0; i < n; ++i) {
    out.push_back(digits[bytes[i] >> 4]);
    out.push_back(digits[bytes[i] & 15]);
  }
  return out;
}

// Fetched once: an implicit fetch on every digest costs more than hashing a
// short text. Kept for the process's life.
const EVP_MD* Md5() {
  // The initializer of a local static runs once even when several threads arrive together. If the
  // fetch fails, the built-in EVP_md5() is used instead.
  static const EVP_MD* md = [] {
    const EVP_MD* fetched = EVP_MD_fetch(nullptr, "MD5", nullptr);
    return fetched ? fetched : EVP_md5();
  }();
  return md;
}

// Frees the context on each way out of MD5File, exceptions included. The allocation can fail, so
// the user must test ctx; freeing a null one is harmless.
struct DigestCtx {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  ~DigestCtx() { EVP_MD_CTX_free(ctx); }
};

// Does not validate cp: callers must pass a code point up to 0x10FFFF that is not a surrogate. For
// example, 0x20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

constexpr uint32_t REPLACEMENT = 0xFFFD;

// Expects the text after the byte order mark. Broken input does not throw; it leaves replacement
// characters in the result.
std::string FromUtf16(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size());
  auto unit = [&](size_t i) -> uint32_t {
    const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? (a << 8 | b) : (b << 8 | a);
  };
  const size_t n = bytes.size() / 2;
  for (size_t k = 0; k < n; ++k) {
    const uint32_t u = unit(k * 2);
    // A high surrogate needs a low one after it, and k + 1 < n keeps that look-ahead inside the
    // text. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (u >= 0xD800 && u < 0xDC00 && k + 1 < n) {
      const uint32_t lo = unit((k + 1) * 2);
      if (lo >= 0xDC00 && lo < 0xE000) {
        AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
        ++k;
        continue;
      }
    }
    // An unpaired surrogate is replaced alone; the unit after it is decoded normally in the next
    // round.
    AppendUtf8(out, u >= 0xD800 && u < 0xE000 ? REPLACEMENT : u);
  }
  if (bytes.size() % 2) AppendUtf8(out, REPLACEMENT);  // a dangling half unit
  return out;
}

// Valid UTF-8 as it is; each malformed sequence becomes U+FFFD.
std::string CleanUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    int len = 0;
    // min is the smallest code point that needs a sequence of this length. It exposes overlong
    // forms: C0 80 decodes to 0, which is below 0x80, and is rejected.
    uint32_t cp = 0, min = 0;
    if (c < 0x80)
      len = 1, cp = c;
    else if ((c & 0xE0) == 0xC0)
      len = 2, cp = c & 0x1F, min = 0x80;
    else if ((c & 0xF0) == 0xE0)
      len = 3, cp = c & 0x0F, min = 0x800;
    else if ((c & 0xF8) == 0xF0)
      len = 4, cp = c & 0x07, min = 0x10000;
    int got = 1;
    if (len > 1) {
      // Stops at the first byte that is not a continuation, so a cut-off sequence does not swallow
      // what follows: E2 82 41 becomes one replacement character and then "A".
      while (got < len && i + got < s.size() && (static_cast<unsigned char>(s[i + got]) & 0xC0) == 0x80) {
        cp = cp << 6 | (static_cast<unsigned char>(s[i + got]) & 0x3F);
        ++got;
      }
    }
    const bool ok = len > 0 && got == len && cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp < 0xE000);
    if (ok)
      out.append(s.substr(i, len));
    else
      AppendUtf8(out, REPLACEMENT);
    // Moves past just the bytes examined, and by at least one, so the loop ends on malformed input
    // too. A stray continuation byte has len 0 and is skipped singly.
    i += len > 0 ? got : 1;
  }
  return out;
}

}  // namespace

void Util::LogFile(std::string_view str) {
  const std::string path = Application::persistentDataPath() + "/log.txt";
  std::error_code ec;
  uintmax_t size = 0;  // a missing file counts as empty
  if (fs::exists(path, ec)) size = fs::file_size(path, ec);
  if (ec) throw std::runtime_error("LogFile: cannot measure '" + path + "': " + ec.message());
  // The size is measured before the write, so the file can pass the limit by the last line added;
  // the next call then finds it too large and "wb" empties it.
  File f = Open(path, static_cast<int64_t>(size) < LOG_FILE_LIMIT ? "ab" : "wb", "LogFile: cannot open");
  std::string line(str);
  line.push_back('\n');
  if (std::fwrite(line.data(), 1, line.size(), f.get()) != line.size())
    throw std::runtime_error(Cause("LogFile: cannot write", path, errno ? errno : EIO));
  // Buffered data may reach the disk only at close, so a full disk can show up here first.
  // release() gives up ownership, so FileCloser does not close the file a second time.
  if (std::fclose(f.release()) != 0)
    throw std::runtime_error(Cause("LogFile: cannot write", path, errno ? errno : EIO));
}

std::string Util::MD5(std::string_view str) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (!EVP_Digest(str.data(), str.size(), md, &n, Md5(), nullptr)) throw std::runtime_error("md5 digest failed");
  return Hex(md, n);
}

std::string Util::MD5File(const std::string& file) {
  // The handler gives failures from opening, reading and hashing the same message prefix.
  try {
    File f = Open(file, "rb", "cannot open");
    DigestCtx d;
    if (!d.ctx || !EVP_DigestInit_ex(d.ctx, Md5(), nullptr)) throw std::runtime_error("md5 digest failed");
    char buf[64 * 1024];
    size_t n;
    // Hashing in 64 KiB pieces keeps memory use constant whatever the file size.
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0)
      if (!EVP_DigestUpdate(d.ctx, buf, n)) throw std::runtime_error("md5 digest failed");
    if (std::ferror(f.get())) throw std::runtime_error(Cause("cannot read", file, errno ? errno : EIO));
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!EVP_DigestFinal_ex(d.ctx, md, &len)) throw std::runtime_error("md5 digest failed");
    return Hex(md, len);
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("md5file() fail, error:") + e.what());
  }
}

int64_t Util::GetFileSize(const std::string& file) {
  std::error_code ec;
  const uintmax_t size = fs::file_size(file, ec);
  if (ec) throw std::runtime_error("GetFileSize: cannot measure '" + file + "': " + ec.message());
  return static_cast<int64_t>(size);
}

// The mark is tested on raw bytes and cut off before decoding; a file without one is read as
// UTF-8. The view points into bytes, while both decoders return a string of their own.
std::string Util::GetFileText(const std::string& path) {
  const std::string bytes = ReadBytes(path);
  std::string_view b = bytes;
  if (b.starts_with("\xEF\xBB\xBF")) return CleanUtf8(b.substr(3));
  if (b.starts_with("\xFF\xFE")) return FromUtf16(b.substr(2), false);
  if (b.starts_with("\xFE\xFF")) return FromUtf16(b.substr(2), true);
  return CleanUtf8(b);
}

void Util::CreateFolder(const std::string& path) {
  std::error_code ec;
  // An error from this test is ignored on purpose, since a missing path is the normal case;
  // create_directories then sets ec anew.
  if (fs::is_directory(path, ec)) return;
  fs::create_directories(path, ec);
  if (ec) throw std::runtime_error("CreateFolder: cannot create '" + path + "': " + ec.message());
}

}  // namespace skiff::shell
