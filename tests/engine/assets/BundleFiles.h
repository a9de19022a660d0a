/*
 * Test helpers that turn in-memory strings into archives on disk and generate images small enough
 * to predict byte for byte. WriteBundle puts the index in front of the payloads and hands the list
 * to WriteZip, which creates or truncates the archive. Png and Jpeg encode the pattern from
 * TestPixels through a callback that appends to a string, so no image file is needed.
 */
#pragma once
// Writes real bundle archives with libzip, and small real images, for the
// asset tests.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <zip.h>

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <nlohmann/json.hpp>

namespace skiff::test {

struct ZipEntry {
  std::string name;
  std::string data;
  bool store = false;  // already-compressed payloads are stored
};

inline void WriteZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(z, nullptr);
  for (const ZipEntry& e : entries) {
    // The last argument 0 means libzip neither copies nor frees the buffer. It reads the bytes
    // during zip_close, so the entries must stay alive and unchanged until then.
    zip_source_t* src = zip_source_buffer(z, e.data.data(), e.data.size(), 0);
    ASSERT_NE(src, nullptr);
    zip_int64_t at = zip_file_add(z, e.name.c_str(), src, ZIP_FL_OVERWRITE);
    ASSERT_GE(at, 0);
    zip_set_file_compression(z, static_cast<zip_uint64_t>(at), e.store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
  }
  // The archive is written here, so a failed write shows up in this result and not in the adds
  // above.
  ASSERT_EQ(zip_close(z), 0);
}

inline void WriteBundle(const std::filesystem::path& path, const nlohmann::json& index,
                        std::vector<ZipEntry> payloads) {
  payloads.insert(payloads.begin(), ZipEntry{"bundle.json", index.dump()});
  WriteZip(path, payloads);
}

// RGBA pixels, rows top to bottom as image files hold them; pixel (x, y)
// is (x * 40, y * 40, seed, 255).
inline std::vector<uint8_t> TestPixels(int w, int h, uint8_t seed) {
  // Channels are bytes, so the pattern wraps from coordinate 7 on: 7 * 40 = 280 is stored as 24.
  std::vector<uint8_t> px;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px.insert(px.end(), {uint8_t(x * 40), uint8_t(y * 40), seed, 255});
  return px;
}

inline void AppendBytes(void* ctx, void* data, int size) {
  auto* out = static_cast<std::string*>(ctx);
  out->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

inline std::string Png(int w, int h, uint8_t seed = 7) {
  std::string out;
  auto px = TestPixels(w, h, seed);
  stbi_write_png_to_func(&AppendBytes, &out, w, h, 4, px.data(), w * 4);
  return out;
}

inline std::string Jpeg(int w, int h) {
  std::string out;
  auto px = TestPixels(w, h, 7);
  // JPEG is lossy and has no alpha, so decoded pixels need not equal TestPixels exactly.
  stbi_write_jpg_to_func(&AppendBytes, &out, w, h, 4, px.data(), 90);
  return out;
}

inline std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace skiff::test
