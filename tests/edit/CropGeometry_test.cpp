// The crop rules: the picture fitted into the 370 x 253 area, the band and the
// margins kept in step, and the source crop that "Ok" stores.
#include <gtest/gtest.h>

#include <array>

#include "edit/CropGeometry.h"

namespace quadrel {
namespace {

constexpr int kAreaWidth = 370;
constexpr int kAreaHeight = 253;

CropBand BandFor(int width, int height) {
  CropBand band;
  band.Place(FitPictureIntoArea(width, height, kAreaWidth, kAreaHeight).picture, width, height);
  return band;
}

TEST(CropGeometry, PicturesFitTheAreaCentredAndShrunkByAPixel) {
  const struct {
    int w, h;
    CropRect drawn, picture;
  } cases[] = {
      {640, 480, {16, 0, 338, 253}, {17, 1, 336, 251}},
      {1280, 720, {0, 22, 370, 209}, {1, 23, 368, 207}},
      {320, 240, {16, 0, 338, 253}, {17, 1, 336, 251}},
      {370, 253, {0, 0, 370, 253}, {1, 1, 368, 251}},
  };
  for (const auto& c : cases) {
    const FittedPicture f = FitPictureIntoArea(c.w, c.h, kAreaWidth, kAreaHeight);
    EXPECT_EQ(f.drawn, c.drawn) << c.w << "x" << c.h;
    EXPECT_EQ(f.picture, c.picture) << c.w << "x" << c.h;
  }
  EXPECT_EQ(FitPictureIntoArea(0, 480, kAreaWidth, kAreaHeight).drawn, CropRect{});
}

TEST(CropGeometry, OkConvertsMarginsToEvenSourcePixels) {
  const struct {
    int w, h;
    MarginBox box;
    int value;
    int32_t TlvFilesRecord::*field;
    int32_t want;
  } cases[] = {
      {640, 480, MarginBox::Up, 10, &TlvFilesRecord::CropTop, 18},  // 19.12 rounds to 19, made even 18
      {640, 480, MarginBox::Up, 25, &TlvFilesRecord::CropTop, 48},
      {1280, 720, MarginBox::Left, 10, &TlvFilesRecord::CropLeft, 34},
      {320, 240, MarginBox::Up, 10, &TlvFilesRecord::CropTop, 10},  // 9.56 rounds to 10
      {640, 480, MarginBox::Down, 7, &TlvFilesRecord::CropBottom, 12},
      {640, 480, MarginBox::Right, 3, &TlvFilesRecord::CropRight, 6},
  };
  for (const auto& c : cases) {
    CropBand band = BandFor(c.w, c.h);
    EXPECT_EQ(band.MarginChanged(c.box, c.value), c.value);
    TlvFilesRecord job;
    band.Store(job);
    EXPECT_EQ(job.*(c.field), c.want) << c.w << "x" << c.h << " margin " << c.value;
  }
  CropBand band = BandFor(640, 480);
  band.MarginChanged(MarginBox::Up, 10);
  TlvFilesRecord job;
  band.Store(job);
  EXPECT_EQ(job.ViewCropUp, 10);
  EXPECT_EQ(job.ViewCropDown, 0);
}

TEST(CropGeometry, MarginBoxesMoveTheBand) {
  CropBand band = BandFor(640, 480);  // picture (17, 1) 336 x 251
  band.MarginChanged(MarginBox::Up, 10);
  band.MarginChanged(MarginBox::Left, 20);
  band.MarginChanged(MarginBox::Right, 5);
  band.MarginChanged(MarginBox::Down, -4);  // a negative value becomes 0
  EXPECT_EQ(band.Band(), (CropRect{37, 11, 311, 241}));
  EXPECT_EQ(band.Margins(), (CropMargins{10, 0, 20, 5}));
}

TEST(CropGeometry, ABandTenPixelsHighRefusesToShrink) {
  CropBand band = BandFor(640, 480);
  band.MarginChanged(MarginBox::Up, 200);
  band.MarginChanged(MarginBox::Down, 41);  // 251 - 200 - 41 = 10
  ASSERT_EQ(band.Band().height, 10);
  EXPECT_EQ(band.MarginChanged(MarginBox::Up, 201), 200);  // refused: the box shows its previous value
  EXPECT_EQ(band.Margins().up, 200);
  EXPECT_EQ(band.MarginChanged(MarginBox::Up, 199), 199);  // lowering is accepted
  EXPECT_EQ(band.Band().height, 11);
  // A value that would leave no band at all is refused even from a wide band.
  CropBand wide = BandFor(640, 480);
  EXPECT_EQ(wide.MarginChanged(MarginBox::Left, 5000), 0);
  EXPECT_EQ(wide.Band().width, 336);
}

TEST(CropGeometry, DraggingPastTheEdgesKeepsTheBandOnThePicture) {
  CropBand band = BandFor(640, 480);  // picture (17, 1) 336 x 251
  band.MarginChanged(MarginBox::Left, 20);
  band.MarginChanged(MarginBox::Up, 30);
  band.Pressed();
  // The left edge dragged past the picture's left edge: back at the current Left margin.
  band.Dragged(CropRect{5, 31, 348, 221}, 0, 100);
  EXPECT_EQ(band.Band().left, 17 + 20);
  EXPECT_EQ(band.Margins().left, 20);
  // The top edge dragged past the picture's top: margin 0.
  band.Pressed();
  band.Dragged(CropRect{37, -10, 316, 262}, 100, 0);
  EXPECT_EQ(band.Band().top, 1);
  EXPECT_EQ(band.Margins().up, 0);
  // Every result lies inside the picture, whatever the mouse did.
  for (const CropRect& r : {CropRect{300, 200, 500, 500}, CropRect{-100, -100, 50, 50}, CropRect{20, 20, 1000, 5}}) {
    band.Pressed();
    band.Dragged(r, r.width, r.height);
    const CropRect& b = band.Band();
    EXPECT_GE(b.left, 17);
    EXPECT_GE(b.top, 1);
    EXPECT_LE(b.Right(), 17 + 336);
    EXPECT_LE(b.Bottom(), 1 + 251);
    const CropMargins& m = band.Margins();
    EXPECT_EQ(m.left + b.width + m.right, 336);
    EXPECT_EQ(m.up + b.height + m.down, 251);
  }
}

TEST(CropGeometry, MovingInsideThePictureGivesTheMargins) {
  CropBand band = BandFor(640, 480);
  band.MarginChanged(MarginBox::Right, 100);
  band.MarginChanged(MarginBox::Down, 100);
  band.Pressed();
  band.Dragged(CropRect{17 + 40, 1 + 30, 236, 151}, 50, 50);
  EXPECT_EQ(band.Margins(), (CropMargins{30, 70, 40, 60}));
}

TEST(CropGeometry, ResetAndReopening) {
  CropBand band = BandFor(640, 480);
  band.MarginChanged(MarginBox::Up, 10);
  band.MarginChanged(MarginBox::Right, 12);
  band.Reset();
  EXPECT_EQ(band.Band(), band.Picture());
  TlvFilesRecord job;
  job.CropTop = job.ViewCropUp = 99;  // whatever was there before
  band.Store(job);
  EXPECT_EQ((std::array{job.CropTop, job.CropBottom, job.CropLeft, job.CropRight, job.ViewCropUp, job.ViewCropDown,
                        job.ViewCropLeft, job.ViewCropRight}),
            (std::array<int32_t, 8>{}));

  job.ViewCropUp = 10;
  job.ViewCropLeft = 20;
  job.ViewCropDown = 5;
  job.ViewCropRight = 6;
  CropBand again = BandFor(640, 480);
  again.LoadFrom(job);
  EXPECT_EQ(again.Band(), (CropRect{37, 11, 310, 236}));
  EXPECT_EQ(again.Margins(), (CropMargins{10, 5, 20, 6}));
  // Stored margins that leave no band (from another picture, or edited by hand) are dropped.
  job.ViewCropLeft = 400;
  CropBand dropped = BandFor(640, 480);
  dropped.LoadFrom(job);
  EXPECT_EQ(dropped.Band(), dropped.Picture());
}

TEST(CropGeometry, WithoutAPictureTheBandIsOffAndOkStoresZeros) {
  CropBand band;
  band.Place(CropRect{}, 0, 0);
  EXPECT_FALSE(band.HasPicture());
  EXPECT_EQ(band.MarginChanged(MarginBox::Up, 10), 0);
  TlvFilesRecord job;
  job.CropTop = 8;
  band.Store(job);
  EXPECT_EQ(job.CropTop, 0);
}

}  // namespace
}  // namespace quadrel
