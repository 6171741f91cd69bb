/*
 * Tests ReadBmpHeader, which gets the first bytes of a file, the whole file size and a reason
 * string, and accepts a header only when its pixel data fits between the pixel offset and the end
 * of the file. It also checks that LoadBmp24 refuses such a file and leaves the target bitmap as
 * it was.
 */
#include "engine/support/BmpHeader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "common/TestMedia.h"
#include "engine/support/Bitmap24.h"
#include "engine/support/BmpFile.h"

namespace quadrel {
namespace {

// A file header and a 40-byte info header; the pixels are not part of it.
std::vector<uint8_t> Header(int32_t width, int32_t height, uint16_t bits, uint32_t compression = 0,
                            uint32_t offset = 54) {
  // Builds the 54-byte little-endian layout: "BM", the pixel offset, info-header size 40, width,
  // height, one plane, bit count and compression, with every other field left at zero; put32
  // writes the low byte first.
  std::vector<uint8_t> b(54, 0);
  auto put32 = [&](std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xff;
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(10, offset);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  b[26] = 1;
  b[28] = bits & 0xff;
  put32(30, compression);
  return b;
}

TEST(BmpHeader, ThePictureMustFitInTheFile) {
  const struct {
    const char* what;
    std::vector<uint8_t> header;
    uint64_t fileSize;
    bool accepted;
  } cases[] = {
      {"24 bits, rows padded to 4 bytes", Header(3, 2, 24), 54 + 2 * 12, true},
      {"one byte short", Header(3, 2, 24), 54 + 2 * 12 - 1, false},
      {"top-down rows", Header(3, -2, 24), 54 + 2 * 12, true},
      {"largest side in a header-only file", Header(65535, 65535, 24), 54, false},
      {"32 bits, 20000 x 20000 in 1 KiB", Header(20000, 20000, 32), 1024, false},
      {"1 bit, 64 x 2", Header(64, 2, 1, 0, 62), 62 + 16, true},
      {"8 bits run-length coded, plausible", Header(100, 100, 8, 1, 1078), 1078 + 200, true},
      {"8 bits run-length coded, 30000 x 30000 in 100 bytes", Header(30000, 30000, 8, 1, 1078), 1078 + 100, false},
      {"pixels start beyond the end", Header(1, 1, 24, 0, 5000), 58, false},
      {"pixels start inside the header", Header(1, 1, 24, 0, 10), 58, false},
      {"side above 65535", Header(65536, 1, 24), 54 + 65536 * 3 + 4, false},
      {"zero width", Header(0, 1, 24), 58, false},
      {"zero height", Header(1, 0, 24), 58, false},
      {"bit count 7", Header(1, 1, 7), 58, false},
      {"JPEG inside", Header(1, 1, 24, 4), 58, false},
  };
  // For 3 x 2 at 24 bits, each row is 9 bytes padded to 12, so the file needs 54 + 24 = 78 bytes
  // and a file of 77 bytes is refused; the reason must be empty exactly when the header is
  // accepted.
  for (const auto& c : cases) {
    std::string reason;
    const auto header = ReadBmpHeader(c.header.data(), c.header.size(), c.fileSize, reason);
    EXPECT_EQ(header.has_value(), c.accepted) << c.what << ": " << reason;
    EXPECT_EQ(reason.empty(), c.accepted) << c.what;
  }
  std::string reason;
  const auto shortHeader = Header(1, 1, 24);
  // Only 20 bytes are offered, fewer than the 54 the header takes.
  EXPECT_FALSE(ReadBmpHeader(shortHeader.data(), 20, 58, reason)) << "a file shorter than its header";
}

TEST(BmpHeader, ACraftedFileIsRefusedByTheReader) {
  test::ScratchDir dir;
  const std::string file = dir.File("crafted.bmp");
  {
    // The header claims 65535 x 65535 at 24 bits, but only 100 bytes of pixels follow it.
    const auto header = Header(65535, 65535, 24);
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    out << std::string(100, '\x7f');
  }
  Bitmap24 bitmap(2, 2);
  EXPECT_FALSE(LoadBmp24(file, bitmap));
  EXPECT_EQ(bitmap.Width(), 2) << "a refused file leaves the bitmap as it was";
}

}  // namespace
}  // namespace quadrel
