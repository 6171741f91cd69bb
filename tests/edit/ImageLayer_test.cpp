/*
 * Tests ReadLayerImage on shipped 24-bit and 8-bit watermarks, on hand-made 24-bit BMP headers,
 * and on a missing file and a non-BMP file. An accepted image must come back with the announced
 * size. A refusal must return no image and a non-empty error text.
 */
#include "edit/ImageLayer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/TestMedia.h"

namespace quadrel {
namespace {

// The first 54 bytes of a 24-bit BMP that announces width x height, then `pixels`
// bytes of pixels.
void WriteBmp(const std::string& file, int32_t width, int32_t height, std::size_t pixels) {
  // Pixel bytes are 0x40. The header part is zeroed next, so only the fields set below are
  // nonzero.
  std::vector<uint8_t> b(54 + pixels, 0x40);
  auto put32 = [&](std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xff;
  };
  std::fill(b.begin(), b.begin() + 54, 0);
  b[0] = 'B';
  b[1] = 'M';
  // Standard BMP header fields: file size, pixel data offset 54, info header size 40, width,
  // height, one plane, 24 bits per pixel.
  put32(2, static_cast<uint32_t>(b.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  b[26] = 1;
  b[28] = 24;
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

TEST(ImageLayerFile, ReadsShippedDepthsAndRefusesWhatTheFileCannotHold) {
  test::ScratchDir dir;
  // 5 pixels take 15 bytes, padded to 16 per row, so 3 rows need exactly 48 bytes.
  WriteBmp(dir.File("fits.bmp"), 5, 3, 3 * 16);
  // 5000 x 5000 would need 15000 bytes per row times 5000 rows, far more than the 64 present.
  // 65535 x 65535 would need 196608 bytes per row times 65535 rows, about 12.9 billion bytes.
  WriteBmp(dir.File("short.bmp"), 5000, 5000, 64);
  WriteBmp(dir.File("huge.bmp"), 65535, 65535, 64);
  const struct {
    std::string file;
    // Here 0 means the file must be refused.
    int width;  // 0: refused
    int height;
  } cases[] = {
      {test::MediaFile("watermark_100x50.bmp"), 100, 50},
      {test::MediaFile("watermark_8bit_40x20.bmp"), 40, 20},
      {dir.File("fits.bmp"), 5, 3},
      {dir.File("short.bmp"), 0, 0},
      {dir.File("huge.bmp"), 0, 0},
      {dir.File("missing.bmp"), 0, 0},
      {test::MediaFile("not_media.avi"), 0, 0},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto image = ReadLayerImage(c.file, error);
    if (c.width == 0) {
      EXPECT_FALSE(image) << c.file;
      EXPECT_FALSE(error.empty()) << c.file;
      continue;
    }
    ASSERT_TRUE(image) << c.file << ": " << error;
    EXPECT_EQ(image->Width(), c.width);
    EXPECT_EQ(image->Height(), c.height);
  }
}

}  // namespace
}  // namespace quadrel
