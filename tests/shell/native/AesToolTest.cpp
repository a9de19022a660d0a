/*
 * Checks the encryption helper against published vectors, ciphertexts made by another
 * implementation and its own round trips. Text and byte ranges go through AES-256-ECB with PKCS#7
 * padding, text also through Base64, and the key is the password brought to 32 characters. Files
 * and streams use a key derived with PBKDF2, CBC mode and zero padding instead. The two modes
 * therefore differ in output size and in how a wrong password shows.
 */
#include "shell/native/AesTool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace skiff::shell {
namespace {

namespace fs = std::filesystem;
using Bytes = AesTool::Bytes;

// Turns two hex digits into one byte, so "0c60" gives 0x0C and 0x60. A lone last digit is dropped,
// and a pair that does not start with a hex digit makes std::stoi throw.
Bytes hex(std::string_view h) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < h.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(h.substr(i, 2)), nullptr, 16)));
  return out;
}
Bytes bytes(std::string_view s) { return {s.begin(), s.end()}; }

// A scratch folder named after the seed and the running test, so that different tests do not share
// files. It must be created inside a test body, because current_test_info() is null outside one.
// The destructor removes the folder also when a failed ASSERT returns early.
struct TempDir {
  fs::path path =
      fs::temp_directory_path() / ("skiff-aes-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                   "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  TempDir() { fs::create_directories(path); }
  ~TempDir() { fs::remove_all(path); }
};

void writeFile(const fs::path& p, const Bytes& b) {
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // anyone reads the file.
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}
// A file that cannot be opened reads as empty, so a size or content check is needed to notice that
// it is missing.
Bytes readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(AesTool, EcbMatchesNistAes256Vectors) {
  struct Case {
    const char *key, *plain, *cipher;
  } cases[] = {
      {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "00112233445566778899aabbccddeeff",
       "8ea2b7ca516745bfeafc49904b496089"},
      {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
       "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
       "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710",
       "f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870"
       "b6ed21b99ca6f4f9f153e7b1beafed1d23304b7a39f9f3ff067d8d8f9e24ecc7"},
  };
  for (const Case& c : cases) {
    const Bytes key = hex(c.key), plain = hex(c.plain), expected = hex(c.cipher);
    const Bytes got = AesTool::EcbEncrypt(key, plain);
    // Whole blocks gain one block of padding.
    ASSERT_EQ(got.size(), expected.size() + 16) << c.key;
    // The vectors are unpadded, so only the leading blocks are compared; the padding block behind
    // them is checked by the decryption below.
    EXPECT_EQ(Bytes(got.begin(), got.begin() + static_cast<long>(expected.size())), expected) << c.key;
    EXPECT_EQ(AesTool::EcbDecrypt(key, got), plain) << c.key;
  }
}

TEST(AesTool, Pbkdf2MatchesRfc6070Vectors) {
  // The strings with embedded zeros are given explicit lengths, as a plain literal would end at
  // the first zero. The derived sizes are 20, 25 and 16 bytes: 25 needs a second SHA-1 block of 20
  // bytes, and 16 cuts the first one short.
  struct Case {
    std::string password, salt;
    int iterations;
    const char* derived;
  } cases[] = {
      {"password", "salt", 1, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
      {"password", "salt", 2, "ea600e44311f192490414fa62d3027f05da0c066"},
      {"password", "salt", 4096, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
      {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
       "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
      {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096, "56fa6aa75548099dcc37d7f03425e0c3"},
  };
  for (const Case& c : cases) {
    const Bytes expected = hex(c.derived);
    EXPECT_EQ(AesTool::Pbkdf2Sha1(bytes(c.password), bytes(c.salt), c.iterations, expected.size()), expected)
        << c.password << "/" << c.iterations;
  }
}

// Length is counted in characters while AES counts key bytes. "pässword" is filled up to 32
// characters, but its ä takes two bytes in UTF-8, so the key has 33 bytes and encryption throws.
TEST(AesTool, PasswordsAreBroughtToThirtyTwoCharacters) {
  const std::string fill(32, AesTool::AESFillChar());
  EXPECT_EQ(AesTool::FmtPassword(""), fill);
  // Three characters are kept and 29 fill characters follow.
  EXPECT_EQ(AesTool::FmtPassword("abc"), "abc" + fill.substr(3));
  const std::string exact = "0123456789abcdef0123456789ABCDEF";
  EXPECT_EQ(AesTool::FmtPassword(exact), exact);
  EXPECT_EQ(AesTool::FmtPassword(exact + "tail-cut"), exact);
  // Characters, not bytes: a cut never splits one.
  EXPECT_EQ(AesTool::FmtPassword(std::string(31, 'x') + "éé"), std::string(31, 'x') + "é");

  // A 40-character password acts as its first 32 characters, the empty one as 32 fill characters.
  const std::string text = "seven seas";
  EXPECT_EQ(AesTool::Encrypt(text, exact + "12345678"), AesTool::Encrypt(text, exact));
  EXPECT_EQ(AesTool::Encrypt(text, ""), AesTool::Encrypt(text, fill));
  EXPECT_NE(AesTool::Encrypt(text, "a"), AesTool::Encrypt(text, "b"));
  // Non-ASCII passwords make keys longer than AES takes.
  EXPECT_THROW(AesTool::Encrypt(text, "pässword"), AesError);
}

TEST(AesTool, TextModeRoundTripsAndFailsOnWrongKeyOrDamage) {
  // The lengths lie around the block size of 16, and the string with zeros inside shows that the
  // text is not handled as a C string.
  for (const std::string& t :
       {std::string(), std::string("a"), std::string(15, 'b'), std::string(16, 'c'), std::string("héllo wörld ✓"),
        std::string("\0zero\0inside", 12), std::string(1000, 'z')}) {
    const std::string c = AesTool::Encrypt(t, "k3y");
    EXPECT_EQ(AesTool::Decrypt(c, "k3y"), t);
    // Padding is added even to whole blocks: 15 bytes give 16, 16 give 32, and 1000 give 1008.
    EXPECT_EQ(AesTool::Base64Decode(c).size(), (t.size() / 16 + 1) * 16);
  }
  // The empty text is one block of padding, as Base64.
  EXPECT_EQ(AesTool::Encrypt("", "k3y").size(), 24u);
  // Computed independently with Python's cryptography package (AES-256-ECB, PKCS#7, default fill character).
  EXPECT_EQ(AesTool::Encrypt("héllo wörld", "tiger"), "0qfaCAxTIa4OeN2MoaoejA==");

  const std::string c = AesTool::Encrypt("a secret of some length", "right");
  // ECB itself does not notice a wrong key; it shows when the padding of the decrypted last block
  // does not fit.
  EXPECT_THROW(AesTool::Decrypt(c, "wrong"), AesError);
  std::string damaged = c;
  // The last block carries the padding.
  const std::size_t at = damaged.size() - 6;
  // The 23 bytes of text become 32 encrypted bytes and 44 Base64 characters, so position 38 lies
  // in the second block. Swapping one letter for another keeps the Base64 valid, so the error has
  // to come from the decryption.
  damaged[at] = damaged[at] == 'A' ? 'B' : 'A';
  EXPECT_THROW(AesTool::Decrypt(damaged, "right"), AesError);
  for (auto [text, plain] : {std::pair{"", ""}, {"QQ==", "A"}, {"QUI=", "AB"}, {"QUJD", "ABC"}}) {
    EXPECT_EQ(AesTool::Base64Decode(text), bytes(plain)) << text;
    EXPECT_EQ(AesTool::Base64Encode(bytes(plain)), text);
  }
  // In order: a single sign, padding without data, a group that is too short, a character outside
  // the alphabet, padding in the middle, and a trailing line break.
  for (const char* bad : {"=", "====", "QQ=", "Q$==", "Q=QQ", "QUJD\n"})
    EXPECT_THROW(AesTool::Base64Decode(bad), AesError) << bad;
  EXPECT_THROW(AesTool::Decrypt("not base64!", "right"), AesError);
  EXPECT_THROW(AesTool::Decrypt("QUJD", "right"), AesError);  // not whole blocks
}

TEST(AesTool, ByteRangesEncryptOnlyTheirSlice) {
  const Bytes all = bytes("head|the middle part|tail");
  // "head|" takes 5 bytes and the middle part 15, so the range stops just before the second bar.
  const Bytes c = AesTool::Encrypt(all, 5, 15, "pw");
  EXPECT_EQ(c, AesTool::Encrypt(bytes("the middle part"), 0, 15, "pw"));
  Bytes framed = bytes("xx");
  framed.insert(framed.end(), c.begin(), c.end());
  EXPECT_EQ(AesTool::Decrypt(framed, 2, static_cast<int>(c.size()), "pw"), bytes("the middle part"));
  // The input has 25 bytes. Offset 26 lies past the end even with length 0, and 20 + 6 reaches one
  // byte too far.
  for (auto [offset, length] : {std::pair{-1, 2}, {0, -1}, {26, 0}, {20, 6}, {0, 1 << 30}})
    EXPECT_THROW(AesTool::Encrypt(all, offset, length, "pw"), AesError) << offset << "+" << length;
  // An offset equal to the size is still valid; the empty slice encrypts to one block of padding.
  EXPECT_EQ(AesTool::Encrypt(all, 25, 0, "pw").size(), 16u);
}

TEST(AesTool, FileModeDecryptsAFileMadeElsewhere) {
  TempDir dir;
  // Made with Python's cryptography package: PBKDF2-HMAC-SHA1 over the formatted
  // password "tiger" with the default salt and 1000 iterations, AES-256-CBC, zero padding.
  const Bytes plain = bytes("The quick brown fox jumps over a dog!");
  const Bytes cipher =
      hex("3a65d28340c0ccc64792ad8539007022698ad6a024e101b42ef405c03e3f6210"
          "0340e33f39c86971ca078fb1ae0d1b6e");
  Bytes padded = plain;
  // The 37 bytes of text are followed by 11 zeros, because decryption leaves the zero padding in
  // its output.
  padded.resize(48, 0);
  writeFile(dir.path / "made.bin", cipher);
  // Seven is no divisor of the block size, so block boundaries fall inside the chunks read.
  Bytes buff(7);
  AesTool::AESDecrypt(dir.path / "made.bin", dir.path / "plain.bin", buff, "tiger");
  EXPECT_EQ(readFile(dir.path / "plain.bin"), padded);
  // And the writer produces the same bytes, whatever the chunk size.
  writeFile(dir.path / "in.bin", plain);
  for (std::size_t chunk : {1u, 5u, 16u, 4096u}) {
    Bytes b(chunk);
    AesTool::AESEncrypt(dir.path / "in.bin", dir.path / "out.bin", b, "tiger");
    EXPECT_EQ(readFile(dir.path / "out.bin"), cipher) << chunk;
  }
}

TEST(AesTool, FileModeSizesPaddingAndStreams) {
  TempDir dir;
  Bytes buff(8);
  // Zero padding only rounds up to the next multiple of 16. Unlike in text mode, whole blocks gain
  // nothing: 16 stays 16, 10000 is already 625 blocks, and an empty file stays empty.
  struct Case {
    std::size_t plain, cipher;
  } cases[] = {{0, 0}, {1, 16}, {16, 16}, {20, 32}, {33, 48}, {10000, 10000}};
  for (const Case& c : cases) {
    Bytes plain(c.plain);
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i * 7 + 1);
    writeFile(dir.path / "p", plain);
    // An existing output is overwritten, not appended to.
    writeFile(dir.path / "c", Bytes(100, 0xAA));
    AesTool::AESEncrypt(dir.path / "p", dir.path / "c", buff, "secret");
    const Bytes cipher = readFile(dir.path / "c");
    ASSERT_EQ(cipher.size(), c.cipher) << c.plain;
    AesTool::AESDecrypt(dir.path / "c", dir.path / "d", buff, "secret");
    Bytes expected = plain;
    // The plain length is not stored in the file, so 20 bytes come back as 32, the last 12 of them
    // zero.
    expected.resize(c.cipher, 0);
    EXPECT_EQ(readFile(dir.path / "d"), expected) << c.plain;

    std::ostringstream out;
    // The input stream is handed over with its ownership, while the output is only borrowed and
    // has to remain writable afterwards.
    AesTool::AESDecrypt(std::make_unique<std::istringstream>(std::string(cipher.begin(), cipher.end())), out, buff,
                        "secret");
    out << "|still open";
    EXPECT_EQ(out.str(), std::string(expected.begin(), expected.end()) + "|still open");
  }
  // A wrong secret gives other bytes, no error; missing input, empty buffer and a torn file are errors.
  AesTool::AESDecrypt(dir.path / "c", dir.path / "w", buff, "other");
  EXPECT_EQ(readFile(dir.path / "w").size(), 10000u);
  EXPECT_NE(readFile(dir.path / "w"), readFile(dir.path / "d"));
  EXPECT_THROW(AesTool::AESEncrypt(dir.path / "missing", dir.path / "x", buff, "s"), AesError);
  Bytes none;
  EXPECT_THROW(AesTool::AESEncrypt(dir.path / "p", dir.path / "x", none, "s"), AesError);
  // Twenty bytes are one block and a quarter, which CBC cannot decrypt.
  writeFile(dir.path / "torn", Bytes(20, 1));
  EXPECT_THROW(AesTool::AESDecrypt(dir.path / "torn", dir.path / "x", buff, "s"), AesError);
}

}  // namespace
}  // namespace skiff::shell
