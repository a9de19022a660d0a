/*
 * Follows a texture from encoded bytes or code-made pixels to the render device. SetEncoded checks
 * the format and learns the size, while decoding waits until pixels() is called and flips the rows
 * to run from the bottom. Edits with SetPixel or SetPixels collect in a pending band of rows, and
 * Apply sends that band to the device and raises the version. LoadImage instead replaces size and
 * pixels at once, or changes nothing. The null backend records row uploads, so the tests can
 * inspect what reached the device; the last test drives the same calls from Lua.
 */
#include "engine/assets/Texture.h"

#include "engine/assets/Sprite.h"
#include "engine/render/RenderSystem.h"
#include "tests/engine/lua/LuaFixture.h"

#include "tests/engine/assets/BundleFiles.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

using test::Bytes;

class TextureTest : public test::EngineTest {};

TEST_F(TextureTest, SizeIsKnownBeforeTheImageIsDecoded) {
  struct Case {
    const char* label;
    std::string bytes;
  };
  const Case cases[] = {{"png", test::Png(5, 3)}, {"jpeg", test::Jpeg(9, 4)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Texture t;
    ASSERT_TRUE(t.SetEncoded(Bytes(c.bytes)));
    // The label is turned into a std::string because comparing two const char pointers would
    // compare addresses.
    const int w = c.label == std::string("png") ? 5 : 9, h = c.label == std::string("png") ? 3 : 4;
    EXPECT_EQ(t.width(), w);
    EXPECT_EQ(t.height(), h);
    // hasPixels is already true here: it tells that pixels can be had, while isDecoded tells that
    // they are in memory.
    EXPECT_TRUE(t.hasPixels());
    EXPECT_FALSE(t.isDecoded());
    // This call is what triggers the decode. Afterwards the encoded bytes are dropped, so the
    // image is not held twice.
    EXPECT_EQ(t.pixels().size(), size_t(w * h * 4));
    EXPECT_TRUE(t.isDecoded());
    EXPECT_TRUE(t.encoded().empty());
  }
}

TEST_F(TextureTest, DecodedRowsRunBottomToTop) {
  Texture t;
  ASSERT_TRUE(t.SetEncoded(Bytes(test::Png(3, 2, 9))));
  const auto file = test::TestPixels(3, 2, 9);  // top row first
  const auto& px = t.pixels();
  ASSERT_EQ(px.size(), file.size());
  const size_t row = 3 * 4;
  // With two rows of 12 bytes, bytes 0 to 11 of the decoded image must equal bytes 12 to 23 of the
  // file's pixels.
  EXPECT_TRUE(std::equal(px.begin(), px.begin() + row, file.begin() + row));  // bottom row = file's last
  EXPECT_TRUE(std::equal(px.begin() + row, px.end(), file.begin()));
}

TEST_F(TextureTest, BytesThatAreNoImageAreRefusedAndLogged) {
  Texture t(4, 4);
  t.setName("broken");
  EXPECT_FALSE(t.SetEncoded(Bytes("definitely not an image")));
  EXPECT_TRUE(mConsole->Contains("Texture broken: not a PNG or JPEG image"));
  // The size from the constructor survives, so a refused image does not leave a half-changed
  // texture.
  EXPECT_EQ(t.width(), 4);
  EXPECT_FALSE(t.hasPixels());
}

TEST_F(TextureTest, OtherFormatsAndOversizedImagesAreRefused) {
  // A 1x1 GIF and a 1x1 BMP: images, but not of the formats content has.
  const std::string gif(
      "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00,"
      "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;",
      35);
  // The length is given explicitly because the bytes contain zeros, at which a plain C string
  // would end.
  std::string bmp("BM\x3a\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0\0\0\0\0\x04\0\0\0", 38);
  bmp.resize(0x3a, '\0');
  struct Case {
    const char* label;
    std::string bytes;
    const char* line;
  };
  // A JPEG whose first Huffman table claims 16 x 32 codes: the decoder would
  // write past its tables.
  std::string jpeg = test::Jpeg(4, 4);
  // FF C4 is the marker that opens a Huffman table segment in a JPEG.
  const size_t dht = jpeg.find("\xff\xc4");
  ASSERT_NE(dht, std::string::npos);
  // The marker takes two bytes, the segment length two and the table id one, so the 16 code counts
  // start at offset 5. Setting each to 32 claims 512 codes, above the 256 a table may have.
  for (size_t i = 0; i < 16; ++i) jpeg[dht + 5 + i] = 32;
  const Case cases[] = {
      {"gif", gif, "Texture t: not a PNG or JPEG image"},
      {"bmp", bmp, "Texture t: not a PNG or JPEG image"},
      {"wide", test::Png(Texture::MAX_SIZE + 1, 1), "Texture t: 8193x1 pixels, more than 8192 a side"},
      {"huffman", jpeg, "Texture t: damaged JPEG image (a Huffman table of more than 256 codes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Texture t(2, 2);
    t.setName("t");
    EXPECT_FALSE(t.SetEncoded(Bytes(c.bytes)));
    EXPECT_TRUE(mConsole->Contains(c.line));
    EXPECT_EQ(t.width(), 2);
  }
  // The limit itself is allowed: 8192 passes where 8193 was refused above.
  Texture t;
  EXPECT_TRUE(t.SetEncoded(Bytes(test::Png(Texture::MAX_SIZE, 1))));
}

TEST_F(TextureTest, DecodingTakesNoMoreMemoryThanTheImageNeeds) {
  // A 2x2 PNG whose data chunk claims a gigabyte: the decoder would make
  // room for all of it before finding the file ends.
  std::string png = test::Png(2, 2);
  const size_t idat = png.find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  // A PNG chunk stores its length as four big-endian bytes just before its type. Setting the top
  // byte to 0x40 makes it at least 0x40000000, which is one gigabyte.
  png[idat - 4] = 0x40;
  Texture t;
  t.setName("claims");
  // The header is intact, so the bytes are accepted; the false length only matters once pixels()
  // decodes.
  ASSERT_TRUE(t.SetEncoded(Bytes(png)));
  EXPECT_TRUE(t.pixels().empty());
  EXPECT_TRUE(mConsole->Contains("Texture claims: cannot decode image: outofmem"));
}

TEST_F(TextureTest, ATruncatedImageFailsOnceAtDecode) {
  std::string png = test::Png(8, 8);
  // The closing IEND chunk takes 12 bytes and the data chunk's checksum 4, so cutting 20 also
  // removes the last 4 bytes of data.
  png.resize(png.size() - 20);  // the header survives, the pixel data does not
  Texture t;
  t.setName("cut");
  ASSERT_TRUE(t.SetEncoded(Bytes(png)));
  EXPECT_EQ(t.width(), 8);
  EXPECT_TRUE(t.pixels().empty());
  // The second call must not try again, or the error would be logged twice.
  EXPECT_TRUE(t.pixels().empty());
  int errors = 0;
  // rfind with position 0 matches only at the start of the line, and the comparison adds 1 for
  // each match.
  for (const auto& l : mConsole->lines()) errors += l.text.rfind("Texture cut: cannot decode image", 0) == 0;
  EXPECT_EQ(errors, 1);
  EXPECT_FALSE(t.hasPixels());
}

// Compares colors after a trip through 8-bit channels. Rounding to the nearest step is off by at
// most 0.5/255, so 0.6/255 allows for that but not for a whole step.
void ExpectColor(Color got, Color want) {
  EXPECT_NEAR(got.r, want.r, 0.6 / 255);
  EXPECT_NEAR(got.g, want.g, 0.6 / 255);
  EXPECT_NEAR(got.b, want.b, 0.6 / 255);
  EXPECT_NEAR(got.a, want.a, 0.6 / 255);
}

TEST_F(TextureTest, PixelsOfATextureMadeByCodeStartClearAndReadBackFromTheBottom) {
  Texture t(3, 2);
  EXPECT_FALSE(t.hasPixels());  // no memory until a pixel is touched
  ExpectColor(t.GetPixel(2, 1), {0, 0, 0, 0});
  t.SetPixel(1, 1, {1, 0.2f, 0, 0.6f});
  t.SetPixel(2, 0, {2, -1, 0.5f, 1});  // channels clamp
  t.SetPixel(3, 0, {1, 1, 1, 1});      // off the texture: nothing
  t.SetPixel(0, -1, {1, 1, 1, 1});
  ExpectColor(t.GetPixel(1, 1), {1, 0.2f, 0, 0.6f});
  ExpectColor(t.GetPixel(2, 0), {1, 0, 0.5f, 1});
  // Off the texture reads the nearest edge pixel.
  ExpectColor(t.GetPixel(9, -4), t.GetPixel(2, 0));
  ExpectColor(t.GetPixel(1, 50), t.GetPixel(1, 1));
  const std::vector<Color> all = t.GetPixels();
  ASSERT_EQ(all.size(), 6u);
  // The index is y * width + x, so (2, 0) is at 2 and (1, 1) at 3 + 1.
  ExpectColor(all[2], {1, 0, 0.5f, 1});  // bottom row first
  ExpectColor(all[3 + 1], {1, 0.2f, 0, 0.6f});
  ExpectColor(all[3 + 2], {0, 0, 0, 0});

  // A wrong count changes nothing.
  EXPECT_FALSE(t.SetPixels(std::vector<Color>(5, Color{1, 1, 1, 1})));
  // The texture has 6 pixels and 5 were offered, so the earlier color must still be here.
  ExpectColor(t.GetPixel(1, 1), {1, 0.2f, 0, 0.6f});
  std::vector<Color> fresh(6, Color{0, 0, 1, 0.5f});
  EXPECT_TRUE(t.SetPixels(fresh));
  ExpectColor(t.GetPixel(1, 1), {0, 0, 1, 0.5f});
}

// Several edits share one upload covering the rows from the lowest to the highest touched,
// including untouched rows between them.
TEST_F(TextureTest, ApplySendsTheBandOfChangedRowsOnceAndNothingWhenNoneChanged) {
  NullRenderBackend* device = Engine::Instance()->System<RenderSystem>().nullBackend();
  ASSERT_NE(device, nullptr);
  Texture t(4, 8);
  const uint64_t v0 = t.version();
  t.SetPixel(0, 5, {1, 0, 0, 1});
  t.SetPixel(3, 2, {1, 0, 0, 1});
  EXPECT_EQ(t.version(), v0);  // edits alone are not shown
  EXPECT_EQ(t.pendingFirstRow(), 2);
  // Rows 2 and 5 were touched, so the band is 5 - 2 + 1 = 4 rows.
  EXPECT_EQ(t.pendingRowCount(), 4);
  t.Apply();
  ASSERT_EQ(device->rowUploads().size(), 1u);
  const auto& up = device->rowUploads()[0];
  EXPECT_EQ(up.textureId, t.GetInstanceID());
  // The upload names the version it builds on, and the texture itself moves one version further.
  EXPECT_EQ(up.fromVersion, v0);
  EXPECT_EQ(up.firstRow, 2);
  EXPECT_EQ(up.rowCount, 4);
  EXPECT_EQ(t.version(), v0 + 1);

  t.Apply();                        // nothing changed since
  // An edit off the texture must not mark row 3 as changed, or the next Apply would upload it.
  t.SetPixel(-1, 3, {1, 1, 1, 1});  // off the texture
  t.Apply();
  EXPECT_EQ(device->rowUploads().size(), 1u);
  EXPECT_EQ(t.version(), v0 + 1);

  // 32 colors are the full 4 x 8 texture, so the band grows to rows 0 to 7.
  EXPECT_TRUE(t.SetPixels(std::vector<Color>(32, Color{0, 1, 0, 1})));
  t.Apply();
  ASSERT_EQ(device->rowUploads().size(), 2u);
  EXPECT_EQ(device->rowUploads()[1].fromVersion, v0 + 1);
  EXPECT_EQ(device->rowUploads()[1].firstRow, 0);
  EXPECT_EQ(device->rowUploads()[1].rowCount, 8);
}

TEST_F(TextureTest, AnEditedBundleImageIsNeverFreedOrReadAgain) {
  const std::string png = test::Png(4, 4);
  Texture t;
  ASSERT_TRUE(t.SetEncoded(Bytes(png)));
  // The lambda holds png by reference, so png must outlive the texture; it is declared first and
  // therefore destroyed last.
  t.SetReloader([&] { return Bytes(png); });
  ASSERT_FALSE(t.pixels().empty());
  EXPECT_TRUE(t.ReleasePixels());  // unedited: read again on demand
  t.SetPixel(1, 1, {1, 1, 1, 0});
  EXPECT_FALSE(t.ReleasePixels());  // the edit lives only in memory
  ExpectColor(t.GetPixel(1, 1), {1, 1, 1, 0});

  Texture whole;
  ASSERT_TRUE(whole.SetEncoded(Bytes(png)));
  whole.SetReloader([&] { return Bytes(png); });
  // Replacing the whole image also counts as an edit, even when nothing was decoded before. This
  // overload takes raw bytes, four for each of the 16 pixels.
  ASSERT_TRUE(whole.SetPixels(std::vector<uint8_t>(4 * 4 * 4, 9)));
  EXPECT_FALSE(whole.ReleasePixels());
  // Rereading the file would give 0 here, the red value of the pattern's left column.
  EXPECT_EQ(whole.pixels()[0], 9);
}

TEST_F(TextureTest, LoadImageTakesSizeAndPixelsOrLeavesTheTextureAsItWas) {
  std::string truncated = test::Png(8, 8);
  truncated.resize(truncated.size() - 20);
  struct Case {
    const char* what;
    std::string bytes;
    bool ok;
    int w, h;
  };
  // The sizes are those expected afterwards, so the refused rows repeat the 2 x 2 the texture
  // starts with.
  const Case cases[] = {
      {"png", test::Png(5, 3), true, 5, 3},
      {"jpeg", test::Jpeg(9, 4), true, 9, 4},
      {"no image", "definitely not an image", false, 2, 2},
      {"damaged data", truncated, false, 2, 2},
      {"empty", "", false, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mConsole->Clear();
    Texture t(2, 2);
    t.setName("target");
    // This edit is the mark that shows whether a refused load left the old pixels alone.
    t.SetPixel(1, 0, {1, 0, 0, 1});
    const uint64_t before = t.version();
    EXPECT_EQ(t.LoadImage(Bytes(c.bytes)), c.ok);
    EXPECT_EQ(t.width(), c.w);
    EXPECT_EQ(t.height(), c.h);
    if (c.ok) {
      EXPECT_GT(t.version(), before);
      EXPECT_TRUE(t.isDecoded());
      EXPECT_EQ(t.pendingRowCount(), 0);  // the whole image goes up on its next draw
      if (c.w == 5) {
        // Pixel (x, y) of the file's rows (top first) is (x * 40, y * 40, 7).
        ExpectColor(t.GetPixel(2, 0), {80 / 255.0f, 80 / 255.0f, 7 / 255.0f, 1});  // the file's last row
        // y = 2 is the top of three rows, the file's row 0, so green is 0 and red is 1 * 40.
        ExpectColor(t.GetPixel(1, 2), {40 / 255.0f, 0, 7 / 255.0f, 1});
      }
    } else {
      // An unchanged version means a refused load gives the device no reason to replace the
      // picture it shows.
      EXPECT_EQ(t.version(), before);
      ExpectColor(t.GetPixel(1, 0), {1, 0, 0, 1});
      EXPECT_NE(mConsole->Dump().find("Texture target: cannot load image: "), std::string::npos) << mConsole->Dump();
    }
  }
}

class TextureScriptTest : public test::LuaTest {};

// Wrong input from a script must come back as false or nil without stopping the script, since Run
// has to reach its end.
TEST_F(TextureScriptTest, ScriptsMakePaintAndCutTextures) {
  NullRenderBackend* device = Engine::Instance()->System<RenderSystem>().nullBackend();
  ASSERT_TRUE(Run(R"(
    tex = Texture.Create(8, 4)
    tex:SetPixel(1, 2, Color(1, 0, 0, 1))
    tex:Apply()
    red = tex:GetPixel(1, 2).r
    edge = tex:GetPixel(-5, 2).a
    pixels = #tex:GetPixels()
    badCount = tex:SetPixels({Color(1, 1, 1, 1)})
    notImage = tex:LoadImage("not an image")
    sprite = Sprite.Create(tex, Rect(0, 0, 4, 4), Vector2(0.5, 0.5))
    wide = Sprite.Create(tex, Rect(0, 0, 8, 4), Vector2(0, 0), 4).worldSize.x
    outside = Sprite.Create(tex, Rect(4, 0, 8, 4), Vector2(0, 0))
    tooBig = Texture.Create(0, 4)
  )")) << mConsole->Dump();
  EXPECT_EQ(Eval("red"), "1");
  // x = -5 reads the edge pixel (0, 2). Only (1, 2) was painted, so its alpha is still 0.
  EXPECT_EQ(Eval("edge"), "0");
  EXPECT_EQ(Eval("pixels"), "32");
  EXPECT_EQ(Eval("badCount"), "false");
  EXPECT_EQ(Eval("notImage"), "false");
  EXPECT_EQ(Eval("sprite.rect.width"), "4");
  // 8 pixels at 4 pixels per unit are 2 units.
  EXPECT_EQ(Eval("wide"), "2");
  EXPECT_EQ(Eval("outside"), "nil");
  EXPECT_EQ(Eval("tooBig"), "nil");
  EXPECT_EQ(Eval("tex.width"), "8");
  // The upload went to the device as one row.
  const auto& ups = device->rowUploads();
  // Only the Apply after painting (1, 2) uploads; the refused SetPixels and LoadImage add nothing.
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(ups[0].firstRow, 2);
  EXPECT_EQ(ups[0].rowCount, 1);
}

}  // namespace
}  // namespace skiff
