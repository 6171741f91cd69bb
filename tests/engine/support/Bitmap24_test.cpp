/*
 * Checks that Bitmap24 pads each row to a multiple of four bytes, that a picture written by
 * SaveBmp24 reads back pixel for pixel through LoadBmp24, and that saving fails for a missing
 * folder or an empty bitmap.
 */
#include "engine/support/Bitmap24.h"
#include "engine/support/BmpFile.h"

#include <cstring>

#include <gtest/gtest.h>

#include "common/TestMedia.h"

namespace quadrel {
namespace {

TEST(Bitmap24, RowsArePaddedToFourBytes) {
  struct Case { int width, stride; };
  // The stride is 3 bytes per pixel rounded up to a multiple of four: width 3 gives 9 bytes,
  // rounded up to 12, and width 161 gives 483 bytes, rounded up to 484.
  for (const Case c : {Case{1, 4}, Case{2, 8}, Case{3, 12}, Case{4, 12}, Case{161, 484}}) {
    Bitmap24 b(c.width, 2);
    EXPECT_EQ(b.Stride(), c.stride) << c.width;
    EXPECT_EQ(b.ByteSize(), static_cast<std::size_t>(c.stride) * 2);
  }
}

TEST(Bitmap24, BmpRoundTripKeepsEveryPixelOfAnOddSize) {
  Bitmap24 b(161, 121);
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      uint8_t* p = b.Row(y) + 3 * x;
      p[0] = uint8_t(x);
      p[1] = uint8_t(y);
      p[2] = uint8_t(x + y);
    }
  test::ScratchDir dir;
  ASSERT_TRUE(SaveBmp24(b, dir.File("a.bmp")));
  Bitmap24 back;
  ASSERT_TRUE(LoadBmp24(dir.File("a.bmp"), back));
  ASSERT_EQ(back.Width(), 161);
  ASSERT_EQ(back.Height(), 121);
  for (int y = 0; y < b.Height(); ++y)
    ASSERT_EQ(0, std::memcmp(b.Row(y), back.Row(y), 161 * 3)) << "row " << y;
}

TEST(Bitmap24, SavingIntoAMissingFolderFailsWithoutAFile) {
  Bitmap24 b(4, 4);
  EXPECT_FALSE(SaveBmp24(b, "/nonexistent-folder/x.bmp"));
  EXPECT_FALSE(SaveBmp24(Bitmap24(), "/tmp/never-written.bmp"));
}

}  // namespace
}  // namespace quadrel
