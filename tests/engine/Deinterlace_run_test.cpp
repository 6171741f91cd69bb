// Deinterlacing comes before the frame hook: the hook gets the deinterlaced picture
// and what it draws is encoded as drawn; a picture that cannot be deinterlaced is
// said so and goes on as decoded.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "MediaCheck.h"
#include "TaskRunner.h"
#include "common/TestMedia.h"
#include "options_recording_actions.h"

namespace quadrel {
namespace {

// Even rows white, odd rows black: what deinterlacing would smear.
void DrawStripes(Bitmap24& bitmap) {
  for (int y = 0; y < bitmap.Height(); ++y) {
    uint8_t* row = bitmap.Row(y);
    std::fill(row, row + bitmap.Width() * 3, y % 2 ? 0 : 255);
  }
}

struct HookRun {
  int hookCalls = 0;
  int stripedRowsSeen = 0;  // rows the hook got that differ sharply from the row above
  bool finished = false;
};

HookRun ConvertDeinterlaced(const std::string& input, const std::string& output, bool stripesInput) {
  TOutputOptions options;
  options.VideoCodec = "rawvideo";
  options.DisableAudio = true;
  options.CustomHook = true;
  options.ExtOptions = "deinterlace=1";
  HookRun run;
  auto task = test::PrepareTask(input, output, options);
  if (!task) return run;
  task->OnFrameHook = [&](TCustomFFmpeg&, Bitmap24& bitmap, bool&, bool& update, int64_t, int) {
    ++run.hookCalls;
    for (int y = 1; y < bitmap.Height(); ++y)
      if (std::abs(bitmap.Row(y)[0] - bitmap.Row(y - 1)[0]) > 100) ++run.stripedRowsSeen;
    if (!stripesInput) DrawStripes(bitmap);
    update = !stripesInput;
  };
  task->Run();
  run.finished = task->Finished();
  EXPECT_TRUE(run.finished) << task->FailureMessage();
  return run;
}

TEST(Deinterlace, HappensBeforeTheHook) {
  test::ScratchDir dir;
  // What the hook draws is not deinterlaced afterwards.
  const HookRun drawn = ConvertDeinterlaced(test::MediaFile("clip_640x480.mp4"), dir.File("drawn.avi"), false);
  ASSERT_GT(drawn.hookCalls, 0);
  const test::Picture picture = test::DecodePicture(dir.File("drawn.avi"), 3);
  ASSERT_EQ(picture.height, 480);
  int sharp = 0;
  for (int y = 1; y < picture.height; ++y)
    if (std::abs(picture.bgr[y * picture.width * 3] - picture.bgr[(y - 1) * picture.width * 3]) > 150) ++sharp;
  EXPECT_GT(sharp, 470) << "the stripes the hook drew were smoothed";

  // A striped source reaches the hook deinterlaced.
  const HookRun seen = ConvertDeinterlaced(dir.File("drawn.avi"), dir.File("again.avi"), true);
  ASSERT_GT(seen.hookCalls, 0);
  EXPECT_LT(seen.stripedRowsSeen, seen.hookCalls * 10) << "the hook got the stripes as they were";
}

TEST(Deinterlace, APictureItCannotHandleIsSaidAndGoesOnAsDecoded) {
  test::ScratchDir dir;
  test::LogCapture log;
  const HookRun run = ConvertDeinterlaced(test::MediaFile("clip_bgr24_320x240.avi"), dir.File("out.avi"), true);
  EXPECT_EQ(run.hookCalls, 4);
  bool said = false;
  for (const std::string& line : log.Lines(llError)) said = said || line.find("Deinterlacing failed.") != std::string::npos;
  EXPECT_TRUE(said);
}

}  // namespace
}  // namespace quadrel
