#pragma once
// Password-based AES for texts, byte ranges and whole files. Text mode is
// AES-256-ECB with PKCS#7 padding (texts travel as Base64); file mode is
// AES-256-CBC with zero padding, key and IV derived by PBKDF2-HMAC-SHA1.
// Failures throw AesError.
#include <array>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace skiff::shell {

class AesError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Deployment settings: every writer and reader of protected data must share
// them, so they live in one place instead of in the code paths.
struct AesSettings {
  char fillChar = '*';
  std::string defaultPassword = "skiff.default.password";
  std::array<std::uint8_t, 8> salt{0x53, 0x6b, 0x69, 0x66, 0x66, 0x21, 0x4a, 0x7e};
  int iterations = 1000;
};

class AesTool {
 public:
  static constexpr int AESKeyLength = 32;
  using Bytes = std::vector<std::uint8_t>;

  // Settings are fixed when first read; Configure only works before that
  // (it returns false afterwards, so a late change cannot split readers).
  static bool Configure(const AesSettings& settings);
  static const AesSettings& Settings();
  static char AESFillChar() { return Settings().fillChar; }
  static const std::string& DefaultPassword() { return Settings().defaultPassword; }

  // The password brought to AESKeyLength characters (cut or filled).
  static std::string FmtPassword(std::string_view password);

  static std::string Encrypt(std::string_view str, std::string_view key);
  static std::string Decrypt(std::string_view str, std::string_view key);
  static Bytes Encrypt(std::span<const std::uint8_t> array, int offset, int length, std::string_view key);
  static Bytes Decrypt(std::span<const std::uint8_t> array, int offset, int length, std::string_view key);

  // `buff` sets the chunk size of each read; its contents are scratch.
  static void AESEncrypt(const std::filesystem::path& input, const std::filesystem::path& output,
                         std::span<std::uint8_t> buff, std::string_view secret);
  static void AESDecrypt(const std::filesystem::path& input, const std::filesystem::path& output,
                         std::span<std::uint8_t> buff, std::string_view secret);
  // Takes `input` over and closes it at the end; `output` stays open.
  static void AESDecrypt(std::unique_ptr<std::istream> input, std::ostream& output, std::span<std::uint8_t> buff,
                         std::string_view secret);

  // The primitives under the modes, with raw keys.
  static Bytes EcbEncrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> plain);
  static Bytes EcbDecrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> cipher);
  static Bytes Pbkdf2Sha1(std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt, int iterations,
                          std::size_t length);

  static std::string Base64Encode(std::span<const std::uint8_t> bytes);
  static Bytes Base64Decode(std::string_view text);
};

}  // namespace skiff::shell
