/*
 * Holds an image in up to three forms: decoded pixels, encoded bytes, and a function that reads
 * those bytes again. Reading goes through pixels(), which fills the decoded form from the others
 * when it is empty. Editing goes through EditPixels, which makes the memory the sole copy and
 * drops the other two. Edits of single rows widen a dirty band that Apply sends under a new
 * version number, while replacing the whole image clears the band and raises the version, so a
 * device copy sees that it is stale.
 */
#include "engine/assets/Texture.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/assets/ImageDecoder.h"
#include "engine/assets/LoadedBundles.h"
#include "engine/assets/TextureUploads.h"
#include "engine/core/Console.h"

namespace skiff {

SKIFF_DEFINE_TYPE(Texture, Object::StaticType()) {
  t.describe("An image in memory: its size in pixels and its pixels.");
  t.readOnly("width", &Texture::width, "Width in pixels.");
  t.readOnly("height", &Texture::height, "Height in pixels.");
  t.readOnly("isDecoded", &Texture::isDecoded, "Whether the pixels are in memory now.");
  t.method("Resize", &Texture::Resize, "Sets the size; pixels that no longer fit are dropped.")
      .params("width", "height");
  t.method("ReleasePixels", &Texture::ReleasePixels,
           "Frees the decoded pixels; false when nothing could bring them back.");
  t.staticMethod("Create", &Texture::Create,
                 "A new transparent texture of that size, kept until unused assets are unloaded; nil for sides "
                 "below 1 or above 8192.")
      .params("width", "height");
  t.method("GetPixel", &Texture::GetPixel,
           "The pixel at (x, y) from the bottom-left; off the texture the nearest edge.")
      .params("x", "y");
  t.method("SetPixel", &Texture::SetPixel, "Sets the pixel at (x, y); shown after Apply.").params("x", "y", "color");
  t.method("GetPixels", &Texture::GetPixels, "Every pixel, row by row from the bottom.");
  // SetPixels is overloaded, so the lambda picks the version taking colours; the one taking raw
  // bytes is not offered to scripts.
  t.method(
       "SetPixels", +[](Texture& tex, std::vector<Color> colors) { return tex.SetPixels(colors); },
       "Replaces every pixel (width * height colours, rows from the bottom); false and no change otherwise.")
      .params("colors");
  t.method("Apply", &Texture::Apply, "Uploads the rows changed since the last Apply.");
  t.method(
       "LoadImage",
       +[](Texture& tex, std::string bytes) { return tex.LoadImage(std::vector<uint8_t>(bytes.begin(), bytes.end())); },
       "Takes the size and pixels of PNG or JPEG bytes; false and no change when they do not decode.")
      .params("data");
}

// Negative sides become 0, which keeps the later casts to size_t from turning them into huge
// sizes. No pixel memory is taken here.
Texture::Texture(int width, int height) : mWidth(std::max(0, width)), mHeight(std::max(0, height)) {}

void Texture::Resize(int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (width == mWidth && height == mHeight) return;
  mWidth = width;
  mHeight = height;
  mPixels.clear();
  mEncoded.clear();
  // First above last is the empty band; rows marked for the old size mean nothing in the new one.
  mDirtyFirst = 1;
  mDirtyLast = 0;
  ++mVersion;
}

Texture* Texture::Create(int width, int height) {
  LoadedBundles* lists = LoadedBundles::OfEngine();
  if (!lists || width < 1 || height < 1 || width > MAX_SIZE || height > MAX_SIZE) {
    Console::Error("Texture.Create: cannot make a texture of " + std::to_string(width) + "x" + std::to_string(height));
    return nullptr;
  }
  auto t = std::make_unique<Texture>(width, height);
  t->EditPixels();  // drawn before any edit, it shows as the clear texture it is
  Texture* out = t.get();
  // The engine's list owns the texture from here on; the caller gets a pointer it must not delete.
  lists->kept.push_back(std::move(t));
  return out;
}

// Without encoded bytes pixels() has nothing to decode over the edits, and without a reloader
// ReleasePixels refuses to free them. Call it only once the pixels to keep are in memory.
void Texture::Own() {
  mEncoded.clear();
  mReload = nullptr;
}

// The returned pointer covers width * height * 4 bytes, 32 for a 4x2 texture, and holds only until
// the pixels are replaced or dropped, as by Resize or LoadImage. It neither marks rows nor raises
// the version; that is left to MarkRowsChanged and Apply.
uint8_t* Texture::EditPixels() {
  if (mWidth <= 0 || mHeight <= 0) return nullptr;
  const size_t size = static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight) * 4;
  // Zero fill is only for a texture with no source at all. One that has bytes or a reloader must
  // be decoded by the next call, or the edit would start from a blank image.
  if (mPixels.empty() && mEncoded.empty() && !mReload) mPixels.assign(size, 0);
  pixels();
  // A failed decode leaves the wrong size here, and returning before Own() keeps the reloader in
  // place.
  if (mPixels.size() != size) return nullptr;
  Own();
  return mPixels.data();
}

// Keeps one band spanning all marks: rows 2 to 3 and then row 7 give 2 to 7, so the untouched rows
// between are sent as well. Rows off the texture are cut away first, and a range wholly outside
// changes nothing.
void Texture::MarkRowsChanged(int firstRow, int lastRow) {
  firstRow = std::max(firstRow, 0);
  lastRow = std::min(lastRow, mHeight - 1);
  if (lastRow < firstRow) return;
  if (mDirtyLast < mDirtyFirst) {
    mDirtyFirst = firstRow;
    mDirtyLast = lastRow;
  } else {
    mDirtyFirst = std::min(mDirtyFirst, firstRow);
    mDirtyLast = std::max(mDirtyLast, lastRow);
  }
}

void Texture::Apply() {
  if (mDirtyLast < mDirtyFirst) return;
  const int first = mDirtyFirst, count = mDirtyLast - mDirtyFirst + 1;
  mDirtyFirst = 1;
  mDirtyLast = 0;
  // The old version goes along with the rows, so a device copy still at that version can take just
  // the band. The number rises even when no engine runs, which leaves any device copy visibly out
  // of date.
  const uint64_t from = mVersion++;
  if (Engine* engine = Engine::Instance()) engine->System<TextureUploads>().Send(*this, from, first, count);
}

namespace {
uint8_t ToByte(float v) {
  if (!(v > 0)) return 0;  // NaN too
  if (v >= 1) return 255;
  // Adding a half rounds to the nearest byte: 0.5 becomes 127.5, then 128. The tests above keep
  // the cast within 0 to 255.
  return static_cast<uint8_t>(v * 255.0f + 0.5f);
}
}  // namespace

Color Texture::GetPixel(int x, int y) const {
  const std::vector<uint8_t>& px =
      mPixels.empty() && mEncoded.empty() && !mReload ? mPixels : pixels();  // made by code: all zero
  // A texture made by code and never edited stops here, so reading it takes no memory. The size
  // test must also precede the clamps, whose upper bound would be -1 for an empty side.
  if (px.empty() || mWidth <= 0 || mHeight <= 0) return {0, 0, 0, 0};
  x = std::clamp(x, 0, mWidth - 1);
  y = std::clamp(y, 0, mHeight - 1);
  // Rows are stored bottom first, so y needs no flip: (1, 2) at width 4 starts at byte (2 * 4 + 1)
  // * 4 = 36.
  const uint8_t* p = px.data() + (static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x)) * 4;
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture::SetPixel(int x, int y, Color c) {
  // Leaving before EditPixels means a miss neither decodes the image nor gives up its encoded
  // bytes.
  if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return;
  uint8_t* px = EditPixels();
  if (!px) return;
  uint8_t* p = px + (static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x)) * 4;
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
  MarkRowsChanged(y, y);
}

std::vector<Color> Texture::GetPixels() const {
  const size_t n = static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight);
  const std::vector<uint8_t>& px = mPixels.empty() && mEncoded.empty() && !mReload ? mPixels : pixels();
  // Callers get width * height colours even when there are no pixels or the decode failed.
  if (px.size() != n * 4) return std::vector<Color>(n, Color{0, 0, 0, 0});
  std::vector<Color> out(n);
  for (size_t i = 0; i < n; ++i)
    out[i] = {px[i * 4] / 255.0f, px[i * 4 + 1] / 255.0f, px[i * 4 + 2] / 255.0f, px[i * 4 + 3] / 255.0f};
  return out;
}

bool Texture::SetPixels(const std::vector<Color>& colors) {
  const size_t n = static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight);
  if (colors.size() != n || n == 0) {
    Console::Error("Texture " + name() + ": " + std::to_string(colors.size()) + " colours for " +
                   std::to_string(mWidth) + "x" + std::to_string(mHeight));
    return false;
  }
  // Existing pixels are decoded first even though all get overwritten, so this also fails for a
  // texture whose bytes cannot be decoded.
  uint8_t* px = EditPixels();
  if (!px) return false;
  for (size_t i = 0; i < n; ++i) {
    px[i * 4] = ToByte(colors[i].r);
    px[i * 4 + 1] = ToByte(colors[i].g);
    px[i * 4 + 2] = ToByte(colors[i].b);
    px[i * 4 + 3] = ToByte(colors[i].a);
  }
  MarkRowsChanged(0, mHeight - 1);
  return true;
}

bool Texture::LoadImage(std::vector<uint8_t> bytes) {
  int w = 0, h = 0;
  std::vector<uint8_t> out;
  std::string why;
  // Decoding into locals leaves the texture untouched until the whole image is known to be good.
  if (!DecodeImage(bytes, w, h, out, why)) {
    Console::Error("Texture " + name() + ": cannot load image: " + why);
    return false;
  }
  mWidth = w;
  mHeight = h;
  mPixels = std::move(out);
  Own();
  // The higher version calls for a full upload, so no band is left pending.
  mDirtyFirst = 1;
  mDirtyLast = 0;
  ++mVersion;
  return true;
}

bool Texture::SetPixels(std::vector<uint8_t> rgba) {
  const size_t expected = static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight) * 4;
  if (rgba.size() != expected) {
    Console::Error("Texture " + name() + ": " + std::to_string(rgba.size()) + " bytes of pixels for " +
                   std::to_string(mWidth) + "x" + std::to_string(mHeight));
    return false;
  }
  mPixels = std::move(rgba);
  // These pixels have no bytes to come back from.
  Own();
  mDirtyFirst = 1;
  mDirtyLast = 0;
  ++mVersion;
  return true;
}

namespace {

// The decoder trusts a JPEG's Huffman tables to hold at most 256 codes and
// writes past its tables when one holds more. Every table it could read
// starts after the bytes FF C4, so each such place is read the way it
// would read it (bytes past the end as zero) and refused when too big.
bool JpegTablesFit(const uint8_t* data, size_t size) {
  auto at = [&](size_t i) -> int { return i < size ? data[i] : 0; };
  for (size_t m = 0; m + 1 < size; ++m) {
    if (data[m] != 0xff || data[m + 1] != 0xc4) continue;
    size_t p = m + 2;
    // The length counts its own two bytes, hence the -2. A length of 31 leaves 29, which one table
    // of 12 codes uses up exactly: 17 + 12.
    long left = (at(p) << 8 | at(p + 1)) - 2;
    p += 2;
    while (left > 0 && p < size) {
      const int q = at(p);
      if ((q >> 4) > 1 || (q & 15) > 3) break;  // refused by the decoder itself
      int n = 0;
      // A table is one byte of class and id, 16 counts of codes per length, then one byte per
      // code; the sum of the counts is what must not pass 256.
      for (int i = 0; i < 16; ++i) n += at(p + 1 + static_cast<size_t>(i));
      if (n > 256) return false;
      p += 17 + static_cast<size_t>(n);
      left -= 17 + n;
    }
  }
  return true;
}

}  // namespace

bool Texture::ReadHeader(const uint8_t* data, size_t size, int& width, int& height, std::string* why) {
  static constexpr uint8_t PNG[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  static constexpr uint8_t JPEG[] = {0xff, 0xd8, 0xff};
  auto startsWith = [&](const auto& magic) {
    return size >= sizeof(magic) && std::memcmp(data, magic, sizeof(magic)) == 0;
  };
  int channels = 0;
  width = height = 0;
  // This check has to come before any stb_image call on the data.
  if (startsWith(JPEG) && !JpegTablesFit(data, size)) {
    if (why) *why = "damaged JPEG image (a Huffman table of more than 256 codes)";
    return false;
  }
  // stb_image takes the length as an int, so larger inputs are refused before the cast.
  if (!(startsWith(PNG) || startsWith(JPEG)) || size > static_cast<size_t>(INT_MAX) ||
      !stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &channels) || width <= 0 || height <= 0) {
    if (why) *why = "not a PNG or JPEG image";
    return false;
  }
  if (width > MAX_SIZE || height > MAX_SIZE) {
    if (why)
      *why = std::to_string(width) + "x" + std::to_string(height) + " pixels, more than " + std::to_string(MAX_SIZE) +
             " a side";
    return false;
  }
  return true;
}

bool Texture::SetEncoded(std::vector<uint8_t> bytes) {
  int w = 0, h = 0;
  std::string why;
  // Only the header is read here, so damage further in shows up at the first pixel access.
  if (!ReadHeader(bytes.data(), bytes.size(), w, h, &why)) {
    Console::Error("Texture " + name() + ": " + why);
    return false;
  }
  mWidth = w;
  mHeight = h;
  mPixels.clear();
  mEncoded = std::move(bytes);
  ++mVersion;
  return true;
}

// Order matters: the reloader refills the bytes, then the decode uses them. The version stays put,
// since the image is the same one as before.
const std::vector<uint8_t>& Texture::pixels() const {
  if (mPixels.empty() && mEncoded.empty() && mReload) mEncoded = mReload();
  if (mPixels.empty() && !mEncoded.empty()) Decode();
  return mPixels;
}

bool Texture::ReleasePixels() {
  if (mPixels.empty()) return true;
  if (!mReload) return false;
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<uint8_t>().swap(mPixels);
  return true;
}

bool Texture::DecodeImage(const std::vector<uint8_t>& bytes, int& w, int& h, std::vector<uint8_t>& out,
                          std::string& why) {
  int channels = 0;
  // Bytes read again from the bundle get the same check as the first ones.
  if (!ReadHeader(bytes.data(), bytes.size(), w, h, &why)) return false;
  const int headerW = w, headerH = h;
  // Rows of up to 16-bit RGBA with their filter bytes, or the compressed
  // data twice over, whichever is more, plus room for the decoder's tables.
  stbi_uc* data = nullptr;
  {
    // The budget ends with this block, so it covers the decode alone. A small 100x50 file gets 100
    // * 50 * 8 + 50 * 2 = 40100 bytes plus 1 MiB.
    const ImageDecoder::Budget budget(std::max(size_t(w) * size_t(h) * 8 + size_t(h) * 2, bytes.size() * 2) +
                                      (1 << 20));
    data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  }
  // The budget and the caller's size came from the header, so an image that decodes to another
  // size is refused too. Freeing a null pointer is harmless.
  if (!data || w != headerW || h != headerH) {
    const char* reason = data ? nullptr : stbi_failure_reason();
    why = data ? "size changed" : reason ? reason : "damaged";
    stbi_image_free(data);
    return false;
  }
  // stb_image yields rows top to bottom; textures keep them bottom to top.
  // One copy, row by row, with no zero fill before it.
  const size_t row = static_cast<size_t>(w) * 4;
  out.clear();
  out.reserve(row * static_cast<size_t>(h));
  // The last decoded row is copied first and so becomes row 0, the bottom one.
  for (int y = h - 1; y >= 0; --y) {
    const stbi_uc* from = data + row * static_cast<size_t>(y);
    out.insert(out.end(), from, from + row);
  }
  stbi_image_free(data);
  return true;
}

void Texture::Decode() const {
  int w = 0, h = 0;
  std::string why;
  std::vector<uint8_t> out;
  const bool ok = DecodeImage(mEncoded, w, h, out, why);
  // The bytes are dropped either way: decoded they are no longer needed, and
  // a failed decode is reported once, not on every access.
  std::vector<uint8_t>().swap(mEncoded);
  if (ok && (w != mWidth || h != mHeight)) why = "size changed";
  if (!ok || w != mWidth || h != mHeight) {
    Console::Error("Texture " + name() + ": cannot decode image: " + why);
    return;
  }
  mPixels = std::move(out);
}

}  // namespace skiff
