/*
 * Encrypts and decrypts with 256-bit AES through OpenSSL in two forms. Byte ranges and Base64 text
 * use ECB with padding, keyed by the formatted password itself; files and streams use CBC with a
 * key and IV derived from that password, and zeros fill the last block. Both forms share settings
 * that Configure can replace only until they are first read. Failed cipher calls throw AesError.
 */
#include "shell/native/AesTool.h"

#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>

namespace skiff::shell {
namespace {

constexpr int kBlock = 16;
constexpr std::size_t kIvLength = 16;

// Built on first use, so the order in which static objects of different files are set up does not
// matter.
std::mutex& settingsMutex() {
  static std::mutex m;
  return m;
}
AesSettings& settingsStore() {
  static AesSettings s;
  return s;
}
// Once true, the settings no longer change, which lets Settings hand out a reference that is read
// without the lock.
std::atomic<bool> settingsFixed{false};

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

// A view of the same characters, not a copy: the string must outlive the span.
std::span<const std::uint8_t> asBytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The formatted password as key bytes; a non-ASCII password formats to more
// than 32 bytes, which no AES variant takes.
std::string keyFor(std::string_view password) {
  std::string key = AesTool::FmtPassword(password);
  // 31 ASCII letters and one "é" are 32 characters but 33 bytes in UTF-8, so they end here.
  if (key.size() != static_cast<std::size_t>(AesTool::AESKeyLength))
    throw AesError("aes: the formatted password is " + std::to_string(key.size()) + " bytes, the key must be 32");
  return key;
}

// ECB takes a null iv; CBC needs 16 bytes there. OpenSSL copies key and IV during the set-up, so
// the caller's buffers may go afterwards.
Ctx newCtx(const EVP_CIPHER* cipher, bool encrypt, std::span<const std::uint8_t> key, const std::uint8_t* iv,
           bool pad) {
  if (key.size() != 32) throw AesError("aes: key of " + std::to_string(key.size()) + " bytes, needs 32");
  Ctx ctx(EVP_CIPHER_CTX_new());
  if (!ctx || EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key.data(), iv, encrypt ? 1 : 0) != 1)
    throw AesError("aes: cipher set-up failed");
  // With padding on, encryption adds 1 to 16 bytes and decryption checks and strips them. With it
  // off, the total input must be a multiple of 16 bytes, or finish throws.
  EVP_CIPHER_CTX_set_padding(ctx.get(), pad ? 1 : 0);
  return ctx;
}

// Runs `in` through the context and appends to `out`, in pieces that fit an int.
void update(EVP_CIPHER_CTX* ctx, std::span<const std::uint8_t> in, AesTool::Bytes& out) {
  constexpr std::size_t kPiece = std::size_t{1} << 30;
  while (!in.empty()) {
    const std::span<const std::uint8_t> piece = in.first(std::min(in.size(), kPiece));
    const std::size_t at = out.size();
    // The context may hold back part of a block and release it in a later call, so one update can
    // write up to a block more than it reads. The resize after the call cuts the surplus.
    out.resize(at + piece.size() + kBlock);
    int n = 0;
    if (EVP_CipherUpdate(ctx, out.data() + at, &n, piece.data(), static_cast<int>(piece.size())) != 1)
      throw AesError("aes: cipher update failed");
    out.resize(at + static_cast<std::size_t>(n));
    in = in.subspan(piece.size());
  }
}

// Ends the operation, so it comes once, after the last update. The caller supplies the failure
// text because the cause depends on the mode: bad padding in one, an incomplete block in the
// other.
void finish(EVP_CIPHER_CTX* ctx, AesTool::Bytes& out, const char* failure) {
  const std::size_t at = out.size();
  out.resize(at + kBlock);
  int n = 0;
  if (EVP_CipherFinal_ex(ctx, out.data() + at, &n) != 1) throw AesError(failure);
  out.resize(at + static_cast<std::size_t>(n));
}

std::span<const std::uint8_t> range(std::span<const std::uint8_t> array, int offset, int length) {
  // The length is compared with what remains after the offset, so no sum can overflow. In 10
  // bytes, offset 8 takes a length of 2 but not 3, and offset 10 takes only 0.
  if (offset < 0 || length < 0 || static_cast<std::size_t>(offset) > array.size() ||
      static_cast<std::size_t>(length) > array.size() - static_cast<std::size_t>(offset))
    throw AesError("aes: range outside the array");
  return array.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
}

// File mode: key and IV from PBKDF2 over the formatted password.
Ctx fileCtx(bool encrypt, std::string_view secret) {
  const std::string password = keyFor(secret);
  const AesSettings& s = AesTool::Settings();
  // Of the 48 bytes derived, the first 32 are the key and the last 16 the IV. Decryption derives
  // the same pair from the same secret and settings, so no IV is stored in the file.
  const AesTool::Bytes material = AesTool::Pbkdf2Sha1(asBytes(password), s.salt, s.iterations, 32 + kIvLength);
  return newCtx(EVP_aes_256_cbc(), encrypt, std::span(material).first(32), material.data() + 32, false);
}

// An empty buffer would make every read return 0 bytes, which the loops take for the end of the
// input.
void checkBuffer(std::span<std::uint8_t> buff) {
  if (buff.empty()) throw AesError("aes: the read buffer is empty");
}

void write(std::ostream& out, const AesTool::Bytes& bytes) {
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw AesError("aes: write failed");
}

// One context runs through all pieces, so the size of buff does not affect the result and need not
// be a multiple of 16. Zeros added to fill the last block on encryption stay in the output, as
// nothing records the original length.
void decryptStream(std::istream& in, std::ostream& out, std::span<std::uint8_t> buff, std::string_view secret) {
  checkBuffer(buff);
  Ctx ctx = fileCtx(false, secret);
  AesTool::Bytes plain;
  for (;;) {
    in.read(reinterpret_cast<char*>(buff.data()), static_cast<std::streamsize>(buff.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    // A short last read sets the stream's fail state but still counts its bytes; the read after it
    // gives 0 and ends the loop.
    if (got == 0) break;
    plain.clear();
    update(ctx.get(), buff.first(got), plain);
    write(out, plain);
  }
  // A read error also ends the loop with a count of 0; bad() tells it from a normal end.
  if (in.bad()) throw AesError("aes: read failed");
  plain.clear();
  finish(ctx.get(), plain, "aes: damaged input: the cipher text does not end on a block");
  write(out, plain);
}

std::ifstream openIn(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw AesError("aes: cannot open " + p.string());
  return in;
}
// An existing file is emptied on opening, so the output must not be the input file.
std::ofstream openOut(const std::filesystem::path& p) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  if (!out) throw AesError("aes: cannot create " + p.string());
  return out;
}

}  // namespace

// Returns false and changes nothing once the settings have been read, so it has to run before the
// first FmtPassword, encryption or decryption.
bool AesTool::Configure(const AesSettings& settings) {
  std::lock_guard lock(settingsMutex());
  if (settingsFixed.load()) return false;
  settingsStore() = settings;
  return true;
}

const AesSettings& AesTool::Settings() {
  if (!settingsFixed.load(std::memory_order_acquire)) {
    // The first reader waits here for a Configure in progress; any later Configure then finds the
    // flag set. Reads after that skip the lock.
    std::lock_guard lock(settingsMutex());
    settingsFixed.store(true, std::memory_order_release);
  }
  return settingsStore();
}

std::string AesTool::FmtPassword(std::string_view password) {
  // Counted in characters (code points), not bytes.
  std::size_t chars = 0, cut = password.size();
  for (std::size_t i = 0; i < password.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so a cut falls on
    // the first byte of a character and never splits one.
    if ((static_cast<unsigned char>(password[i]) & 0xC0) == 0x80) continue;
    if (chars == static_cast<std::size_t>(AESKeyLength)) {
      cut = i;
      break;
    }
    ++chars;
  }
  std::string out(password.substr(0, cut));
  // With a length of 32, "abc" gets 29 fill characters; a longer password was cut above and gets
  // none.
  out.append(static_cast<std::size_t>(AESKeyLength) - chars, Settings().fillChar);
  return out;
}

// The result is longer than the input because padding is added even to a full block: 16 bytes give
// 32, and empty input gives 16.
AesTool::Bytes AesTool::EcbEncrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> plain) {
  Ctx ctx = newCtx(EVP_aes_256_ecb(), true, key, nullptr, true);
  Bytes out;
  update(ctx.get(), plain, out);
  finish(ctx.get(), out, "aes: encryption failed");
  return out;
}

AesTool::Bytes AesTool::EcbDecrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> cipher) {
  Ctx ctx = newCtx(EVP_aes_256_ecb(), false, key, nullptr, true);
  Bytes out;
  update(ctx.get(), cipher, out);
  // Input that is empty or not a multiple of 16 bytes fails here too, with the same message.
  finish(ctx.get(), out, "aes: bad padding (wrong key or damaged input)");
  return out;
}

AesTool::Bytes AesTool::Pbkdf2Sha1(std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt,
                                   int iterations, std::size_t length) {
  if (iterations < 1) throw AesError("aes: pbkdf2 needs at least one iteration");
  Bytes out(length);
  if (PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(password.data()), static_cast<int>(password.size()), salt.data(),
                        static_cast<int>(salt.size()), iterations, EVP_sha1(), static_cast<int>(length),
                        out.data()) != 1)
    throw AesError("aes: key derivation failed");
  return out;
}

std::string AesTool::Base64Encode(std::span<const std::uint8_t> bytes) {
  // Four characters for each started group of three bytes, and one for the NUL that
  // EVP_EncodeBlock appends but does not count. For 4 bytes that is 9, of which 8 are kept.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

AesTool::Bytes AesTool::Base64Decode(std::string_view text) {
  // Strict: the decoder alone lets stray padding and line ends through.
  std::size_t pad = 0;
  if (text.size() >= 2 && text.back() == '=') pad = text[text.size() - 2] == '=' ? 2 : 1;
  auto alphabet = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
  };
  // Only the one or two "=" counted as padding are exempt from the alphabet test, so "A===" throws
  // at its second character.
  if (text.size() % 4 != 0 || !std::all_of(text.begin(), text.end() - static_cast<long>(pad), alphabet))
    throw AesError("aes: not Base64 text");
  Bytes out(3 * (text.size() / 4) + 1);
  const int n =
      EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0 || static_cast<std::size_t>(n) < pad) throw AesError("aes: not Base64 text");
  // The decoder counts padding as zero bytes: "QQ==" gives n = 3, and taking off pad = 2 leaves
  // the single byte "A".
  out.resize(static_cast<std::size_t>(n) - pad);
  return out;
}

std::string AesTool::Encrypt(std::string_view str, std::string_view key) {
  const std::string k = keyFor(key);
  return Base64Encode(EcbEncrypt(asBytes(k), asBytes(str)));
}

std::string AesTool::Decrypt(std::string_view str, std::string_view key) {
  const std::string k = keyFor(key);
  const Bytes plain = EcbDecrypt(asBytes(k), Base64Decode(str));
  return {plain.begin(), plain.end()};
}

AesTool::Bytes AesTool::Encrypt(std::span<const std::uint8_t> array, int offset, int length, std::string_view key) {
  const std::string k = keyFor(key);
  return EcbEncrypt(asBytes(k), range(array, offset, length));
}

AesTool::Bytes AesTool::Decrypt(std::span<const std::uint8_t> array, int offset, int length, std::string_view key) {
  const std::string k = keyFor(key);
  return EcbDecrypt(asBytes(k), range(array, offset, length));
}

void AesTool::AESEncrypt(const std::filesystem::path& input, const std::filesystem::path& output,
                         std::span<std::uint8_t> buff, std::string_view secret) {
  checkBuffer(buff);
  Ctx ctx = fileCtx(true, secret);
  std::ifstream in = openIn(input);
  // Opened after the buffer, password and input have passed, so a failure there neither creates
  // nor empties the output file.
  std::ofstream out = openOut(output);
  Bytes cipher;
  std::size_t total = 0;
  for (;;) {
    in.read(reinterpret_cast<char*>(buff.data()), static_cast<std::streamsize>(buff.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got == 0) break;
    total += got;
    cipher.clear();
    update(ctx.get(), buff.first(got), cipher);
    write(out, cipher);
  }
  if (in.bad()) throw AesError("aes: read failed: " + input.string());
  // Zero padding: fill the open block, add none when the content ends on one.
  const std::array<std::uint8_t, kBlock> zeros{};
  cipher.clear();
  // 20 bytes leave 4 in the open block and get 12 zeros; for 32 bytes the outer remainder turns 16
  // into 0. Padding is off in this mode, so without the fill finish would throw.
  update(ctx.get(), std::span(zeros).first((kBlock - total % kBlock) % kBlock), cipher);
  finish(ctx.get(), cipher, "aes: encryption failed");
  write(out, cipher);
}

void AesTool::AESDecrypt(const std::filesystem::path& input, const std::filesystem::path& output,
                         std::span<std::uint8_t> buff, std::string_view secret) {
  std::ifstream in = openIn(input);
  std::ofstream out = openOut(output);
  decryptStream(in, out, buff, secret);
}

// Takes ownership of the input stream, which is destroyed with the parameter; the output stays the
// caller's.
void AesTool::AESDecrypt(std::unique_ptr<std::istream> input, std::ostream& output, std::span<std::uint8_t> buff,
                         std::string_view secret) {
  if (!input) throw AesError("aes: no input stream");
  decryptStream(*input, output, buff, secret);
}

}  // namespace skiff::shell
