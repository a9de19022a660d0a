#include "engine/assets/Texture.h"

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
    const int w = c.label == std::string("png") ? 5 : 9, h = c.label == std::string("png") ? 3 : 4;
    EXPECT_EQ(t.width(), w);
    EXPECT_EQ(t.height(), h);
    EXPECT_TRUE(t.hasPixels());
    EXPECT_FALSE(t.isDecoded());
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
  EXPECT_TRUE(std::equal(px.begin(), px.begin() + row, file.begin() + row));  // bottom row = file's last
  EXPECT_TRUE(std::equal(px.begin() + row, px.end(), file.begin()));
}

TEST_F(TextureTest, BytesThatAreNoImageAreRefusedAndLogged) {
  Texture t(4, 4);
  t.setName("broken");
  EXPECT_FALSE(t.SetEncoded(Bytes("definitely not an image")));
  EXPECT_TRUE(mConsole->Contains("Texture broken: not a PNG or JPEG image"));
  EXPECT_EQ(t.width(), 4);
  EXPECT_FALSE(t.hasPixels());
}

TEST_F(TextureTest, OtherFormatsAndOversizedImagesAreRefused) {
  // A 1x1 GIF and a 1x1 BMP: images, but not of the formats content has.
  const std::string gif(
      "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00,"
      "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;",
      35);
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
  const size_t dht = jpeg.find("\xff\xc4");
  ASSERT_NE(dht, std::string::npos);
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
  Texture t;
  EXPECT_TRUE(t.SetEncoded(Bytes(test::Png(Texture::MAX_SIZE, 1))));
}

TEST_F(TextureTest, DecodingTakesNoMoreMemoryThanTheImageNeeds) {
  // A 2x2 PNG whose data chunk claims a gigabyte: the decoder would make
  // room for all of it before finding the file ends.
  std::string png = test::Png(2, 2);
  const size_t idat = png.find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  png[idat - 4] = 0x40;
  Texture t;
  t.setName("claims");
  ASSERT_TRUE(t.SetEncoded(Bytes(png)));
  EXPECT_TRUE(t.pixels().empty());
  EXPECT_TRUE(mConsole->Contains("Texture claims: cannot decode image: outofmem"));
}

TEST_F(TextureTest, ATruncatedImageFailsOnceAtDecode) {
  std::string png = test::Png(8, 8);
  png.resize(png.size() - 20);  // the header survives, the pixel data does not
  Texture t;
  t.setName("cut");
  ASSERT_TRUE(t.SetEncoded(Bytes(png)));
  EXPECT_EQ(t.width(), 8);
  EXPECT_TRUE(t.pixels().empty());
  EXPECT_TRUE(t.pixels().empty());
  int errors = 0;
  for (const auto& l : mConsole->lines()) errors += l.text.rfind("Texture cut: cannot decode image", 0) == 0;
  EXPECT_EQ(errors, 1);
  EXPECT_FALSE(t.hasPixels());
}

}  // namespace
}  // namespace skiff
