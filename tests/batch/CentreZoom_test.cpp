// Zoom mode "center": the source is padded to the target's shape first and the
// padded picture scaled to the target, so the output has the target's size.
#include <gtest/gtest.h>

#include "batch/LetterboxPad.h"
#include "batch/OptionBuilder.h"
#include "common/TestMedia.h"
#include "engine/FFmpegTask.h"
#include "engine/support/FFmpegLoader.h"
#include "probe/AVProbe.h"

namespace quadrel {
namespace {

TEST(CentreZoom, PadsToTheTargetShapeThenScales) {
  const struct {
    int sw, sh, w, h;
    CentrePad pad;
  } cases[] = {
      {640, 480, 320, 240, {640, 480, 0, 0}},      // same shape: no bars
      {1920, 1080, 320, 240, {1920, 1440, 0, 180}},  // wide: bars above and below
      {480, 640, 320, 240, {854, 640, 186, 0}},      // tall: bars left and right
      {161, 121, 320, 240, {162, 122, 0, 0}},        // odd sizes round up to even
      {0, 480, 320, 240, {0, 480, 0, 0}},            // no source size: nothing to pad
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ComputeCentrePad(c.sw, c.sh, c.w, c.h), c.pad) << c.sw << "x" << c.sh << " to " << c.w << "x" << c.h;
  }
}

TEST(CentreZoom, TheConversionHasTheTargetSize) {
  ASSERT_TRUE(TFFmpegLoader::Instance().Load(kEngineLibraries));
  test::ScratchDir dir;
  TlvFilesRecord job;
  job.ZoomMode = "center";
  const auto settings = [](const std::string& key, const std::string& def) -> std::string {
    if (key == "paraVideoSize") return "320x240";
    if (key == "paraVideoEncoder") return "mpeg4";
    if (key == "paraAudioEncoder") return "";
    return def;
  };
  const auto format = [](const std::string&, const std::string& def) { return def; };
  TOutputOptions out;
  TInputOptions in;
  out.FileName = dir.File("out.avi");
  BuildOptions(job, {format, settings}, SourcePicture{true, 640, 480, 900000}, out, in, [] { return true; });
  EXPECT_EQ(out.VideoFilters, "pad=640:480:0:0:black,scale=320:240");
  EXPECT_EQ(out.FrameSize, "");
  TFFmpeg task;
  ASSERT_TRUE(task.AddInput(test::MediaFile("clip_640x480.mp4"), &in)) << task.LastErrorText();
  ASSERT_TRUE(task.AddOutput(out.FileName, &out)) << task.LastErrorText();
  task.Run();
  ASSERT_TRUE(task.Finished()) << task.FailureMessage();
  TAVProbe probe;
  ASSERT_TRUE(probe.LoadFile(out.FileName)) << probe.LastErrorText();
  TVideoStreamInfo video;
  ASSERT_TRUE(probe.GetVideoStreamInfo(0, video));
  EXPECT_EQ(video.Width, 320);
  EXPECT_EQ(video.Height, 240);
}

}  // namespace
}  // namespace quadrel
