/*
 * Checks FitPicture against a table of cases. Each case becomes its own test, named by its name
 * field through the lambda at the end.
 */
#include "player/PictureFit.h"

#include <gtest/gtest.h>

namespace quadrel {
namespace {

struct FitCase {
  const char* name;
  float aspect;
  int sarNum, sarDen, pictureWidth, pictureHeight, surfaceWidth, surfaceHeight;
  PictureRect expected;
};

class PictureFitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(PictureFitTest, PlacesThePicture) {
  const FitCase& c = GetParam();
  EXPECT_EQ(FitPicture(c.aspect, c.sarNum, c.sarDen, c.pictureWidth, c.pictureHeight, c.surfaceWidth, c.surfaceHeight),
            c.expected);
}

// Worked example: 720 pixels × 16/15 gives 768, and 768:576 is 4:3, so on a height of 183 the
// picture is 244 wide, with (256 − 244) / 2 = 6 columns on each side. A 640:360 picture on a width
// of 256 is 144 high, and (183 − 144) / 2 rounds down to 19. An odd width of 161 becomes 160.
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureFitTest,
    ::testing::Values(
        FitCase{"Pal16to15PillarBoxed", 0, 16, 15, 720, 576, 256, 183, {6, 0, 244, 183}},
        FitCase{"SquareWideLetterBoxed", 0, 1, 1, 640, 360, 256, 183, {0, 19, 256, 144}},
        FitCase{"MissingSarIsSquare", 0, 0, 1, 640, 360, 256, 183, {0, 19, 256, 144}},
        FitCase{"NegativeAspectFillsTheSurface", -1, 16, 15, 720, 576, 256, 183, {0, 0, 256, 183}},
        FitCase{"ForcedAspectOverridesSar", 4.0f / 3.0f, 1, 1, 640, 360, 256, 183, {6, 0, 244, 183}},
        FitCase{"SameSizeFillsExactly", 0, 1, 1, 320, 240, 320, 240, {0, 0, 320, 240}},
        FitCase{"WidthRoundedDownToEven", 0, 1, 1, 161, 121, 161, 121, {0, 0, 160, 121}},
        FitCase{"EmptySurfaceGivesNothing", 0, 1, 1, 320, 240, 0, 0, {0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quadrel
