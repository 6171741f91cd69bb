// The per-frame hook and the preview: each decoded picture as a 24-bit BGR bitmap at
// the decoded size, taken back into what is encoded; lossless conversions show that
// the round trip changes nothing it should not.
#include <algorithm>
#include <stdexcept>

#include <gtest/gtest.h>

#include "MediaCheck.h"
#include "TaskRunner.h"
#include "common/TestMedia.h"

namespace quadrel {
namespace {

// Runs single conversions on the calling thread with test::PrepareTask and Run, and checks the
// OnFrameHook and OnPreviewBitmap callbacks. ConvertLosslessly encodes BGR fixtures as rawvideo,
// records the size, frame number and pts of each hook call as a HookCall, and forwards to an
// optional test hook. ExpectSamePictures then compares decoded pictures byte for byte: a neutral
// hook, update set to false, or a throwing hook must leave frames unchanged, and what the hook
// draws must appear in the output. StopHook ends the calls only, and the preview is limited in
// size and rate.
struct HookCall {
  int width, height, frameNumber;
  int64_t pts;
};

// Converts a BGR fixture losslessly (raw BGR in AVI) with the given hook and returns the calls.
std::vector<HookCall> ConvertLosslessly(const std::string& fixture, const std::string& output,
                                        TCustomFFmpeg::FrameHookCallback hook, bool connect = true) {
  TOutputOptions options;
  options.VideoCodec = "rawvideo";
  options.CustomHook = connect;
  auto task = test::PrepareTask(test::MediaFile(fixture), output, options);
  std::vector<HookCall> calls;
  // A task that could not be prepared yields no calls, which the callers' size checks then report.
  if (!task) return calls;
  // The lambda holds calls by reference; this works because Run completes the conversion before
  // returning.
  task->OnFrameHook = [&](TCustomFFmpeg& t, Bitmap24& bitmap, bool& stop, bool& update, int64_t pts, int number) {
    calls.push_back({bitmap.Width(), bitmap.Height(), number, pts});
    // With a null hook the wrapper only records.
    if (hook) hook(t, bitmap, stop, update, pts, number);
  };
  task->Run();
  EXPECT_TRUE(task->Finished()) << task->FailureMessage();
  return calls;
}

// Compares the first count pictures, counted from 0, width, height and every BGR byte.
void ExpectSamePictures(const std::string& a, const std::string& b, int count) {
  for (int i = 0; i < count; ++i) {
    const test::Picture left = test::DecodePicture(a, i);
    const test::Picture right = test::DecodePicture(b, i);
    ASSERT_FALSE(left.bgr.empty()) << "picture " << i;
    EXPECT_EQ(left.width, right.width);
    EXPECT_EQ(left.height, right.height);
    EXPECT_TRUE(left.bgr == right.bgr) << "picture " << i << " differs";
  }
}

TEST(FrameHook, ANeutralHookKeepsLosslessPicturesExact) {
  // The second fixture has an odd width and height, 161x121.
  for (const char* fixture : {"clip_bgr24_320x240.avi", "clip_bgr24_161x121.avi"}) {
    test::ScratchDir dir;
    const std::string output = dir.File("out.avi");
    const auto calls = ConvertLosslessly(fixture, output, nullptr);
    ASSERT_EQ(calls.size(), 4u) << fixture;
    const test::Picture source = test::DecodePicture(test::MediaFile(fixture), 0);
    for (size_t i = 0; i < calls.size(); ++i) {
      EXPECT_EQ(calls[i].width, source.width);
      EXPECT_EQ(calls[i].height, source.height);
      EXPECT_EQ(calls[i].frameNumber, static_cast<int>(i) + 1);
      // pts grows by 40000 per call, so the fourth call has pts 120000.
      EXPECT_EQ(calls[i].pts, static_cast<int64_t>(i) * 40000);
    }
    ExpectSamePictures(test::MediaFile(fixture), output, 4);
  }
}

TEST(FrameHook, WhatTheHookDrawsIsEncoded) {
  test::ScratchDir dir;
  const std::string output = dir.File("out.avi");
  ConvertLosslessly("clip_bgr24_161x121.avi", output,
                    [](TCustomFFmpeg&, Bitmap24& bitmap, bool&, bool&, int64_t, int) { bitmap.Fill(10, 20, 30); });
  const test::Picture picture = test::DecodePicture(output, 2);
  ASSERT_EQ(picture.width, 161);
  for (size_t i = 0; i < picture.bgr.size(); i += 3) {
    ASSERT_EQ(picture.bgr[i], 10);
    ASSERT_EQ(picture.bgr[i + 1], 20);
    ASSERT_EQ(picture.bgr[i + 2], 30);
  }
}

TEST(FrameHook, DrawingReachesAnEncoderOfAnotherPixelFormat) {
  test::ScratchDir dir;
  const std::string output = dir.File("out.mp4");
  TOutputOptions options;
  options.VideoCodec = "libx264";
  // libx264 stores another pixel format than BGR, so the white fill must pass a format conversion
  // on its way to the encoder.
  options.DisableAudio = true;
  options.CustomHook = true;
  auto task = test::PrepareTask(test::MediaFile("clip_h264_aac.mp4"), output, options);
  ASSERT_TRUE(task);
  task->OnFrameHook = [](TCustomFFmpeg&, Bitmap24& bitmap, bool&, bool&, int64_t, int) { bitmap.Fill(255, 255, 255); };
  task->Run();
  ASSERT_TRUE(task->Finished()) << task->FailureMessage();
  const test::Picture picture = test::DecodePicture(output, 5);
  ASSERT_FALSE(picture.bgr.empty());
  const auto darkest = *std::min_element(picture.bgr.begin(), picture.bgr.end());
  // The encoding is lossy, so near-white above 230 is required rather than 255 exactly.
  EXPECT_GT(darkest, 230);
}

TEST(FrameHook, KeepingTheFrameOrFailingLeavesItUnchanged) {
  const std::function<void(TCustomFFmpeg&, Bitmap24&, bool&, bool&, int64_t, int)> hooks[] = {
      [](TCustomFFmpeg&, Bitmap24& b, bool&, bool& update, int64_t, int) {
        b.Fill(0, 0, 0);
        // With update cleared the drawing is discarded and the decoded frame is encoded as it was.
        update = false;
      },
      [](TCustomFFmpeg&, Bitmap24& b, bool&, bool&, int64_t, int) {
        b.Fill(0, 0, 0);
        // The conversion still finishes, as ConvertLosslessly expects, and the black fill does not
        // reach the output.
        throw std::runtime_error("drawing failed");
      },
  };
  for (const auto& hook : hooks) {
    test::ScratchDir dir;
    const std::string output = dir.File("out.avi");
    EXPECT_EQ(ConvertLosslessly("clip_bgr24_320x240.avi", output, hook).size(), 4u);
    ExpectSamePictures(test::MediaFile("clip_bgr24_320x240.avi"), output, 4);
  }
}

TEST(FrameHook, StopHookEndsTheCallsButNotTheConversion) {
  test::ScratchDir dir;
  const auto calls = ConvertLosslessly("clip_bgr24_320x240.avi", dir.File("out.avi"),
                                       [](TCustomFFmpeg&, Bitmap24&, bool& stop, bool&, int64_t, int number) {
                                         // Stop is set on the second call, so two calls are
                                         // recorded while all four pictures are still written.
                                         stop = number == 2;
                                       });
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_EQ(test::ReadMediaFacts(dir.File("out.avi")).video.packets, 4);
}

TEST(FrameHook, NotConnectedMeansNotCalled) {
  test::ScratchDir dir;
  EXPECT_TRUE(ConvertLosslessly("clip_bgr24_320x240.avi", dir.File("out.avi"), nullptr, false).empty());
}

TEST(Preview, PicturesComeAtTheEncodedSizeAtMostEveryTenthOfASecond) {
  test::ScratchDir dir;
  TOutputOptions options;
  options.VideoCodec = "mpeg4";
  options.FrameSize = "160x90";
  auto task = test::PrepareTask(test::MediaFile("clip_h264_aac.mp4"), dir.File("out.mp4"), options);
  ASSERT_TRUE(task);
  // Turns on bitmap previews for this task.
  task->SetPreviewFlags(kPreviewBitmapFlag);
  std::vector<std::pair<int, int>> sizes;
  task->OnPreviewBitmap = [&](TCustomFFmpeg&, Bitmap24& bitmap, int64_t, int) {
    sizes.emplace_back(bitmap.Width(), bitmap.Height());
  };
  const auto start = std::chrono::steady_clock::now();
  task->Run();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(task->Finished()) << task->FailureMessage();
  ASSERT_FALSE(sizes.empty());
  // The preview comes at the encoded 160x90, not at the input's decoded 640x360.
  EXPECT_EQ(sizes.front(), std::make_pair(160, 90));
  // 90 pictures were encoded; at most one preview per started tenth of a second
  EXPECT_LE(static_cast<int64_t>(sizes.size()), elapsed / std::chrono::milliseconds(100) + 1);
}

}  // namespace
}  // namespace quadrel
