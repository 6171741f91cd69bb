// The file information window: its texts, a video with sound, a sound-only file
// and a video without sound.
#include <QLineEdit>

#include "ui/FileInfoText.h"
#include "ui/WinFileInfo.h"
#include "ui/WindowTest.h"

namespace quadrel {
namespace {

using test::MediaFile;

TEST(FileInfoText, NamesDurationsAndAudioWords) {
  const std::string p45 = "/media/" + std::string(34, 'a') + ".avi";  // 45 characters
  const std::string p46 = "/media/" + std::string(35, 'a') + ".avi";
  ASSERT_EQ(p45.size(), 45u);
  // A 45-character path comes back whole; one more character and the name is cut to its first 40
  // characters, followed by "...", the extension and two spaces.
  EXPECT_EQ(FileInfoName(p45), p45);
  EXPECT_EQ(FileInfoName(p46), p46.substr(0, 40) + "...avi  ");

  // Durations are given in microseconds and shown with three decimals, cut rather than rounded:
  // 1999999 shows as 1.999 and 999 as 0.000, and a negative duration shows as 0.000.
  const std::pair<int64_t, std::string> durations[] = {
      {125040000, "125.040 Second"}, {999, "0.000 Second"}, {1999999, "1.999 Second"}, {-1, "0.000 Second"}};
  for (const auto& [us, text] : durations) EXPECT_EQ(FileInfoDuration(us), text) << us;

  // The word taken is the text after "Audio: " up to the next space or comma, so "mp3 (mp3float)"
  // gives mp3 and "wmav2," gives wmav2; a line without an audio stream gives the empty string.
  const std::pair<const char*, const char*> words[] = {
      {"  Stream #1, 1/44100: Audio: mp3 (mp3float), 44100 Hz, stereo", "mp3"},
      {"Stream #1: Audio: aac (LC) (mp4a / 0x6134706D), 48000 Hz, stereo, fltp", "aac"},
      {"Stream #0: Audio: pcm_s16le ([1][0][0][0] / 0x0001), 22050 Hz", "pcm_s16le"},
      {"Stream #0: Audio: wmav2, 44100 Hz", "wmav2"},
      {"Stream #0: Video: h264", ""},
  };
  for (const auto& [line, word] : words) EXPECT_EQ(FileInfoAudioWord(line), word) << line;
}

TEST(WinFileInfo, ShowsTheFactsOfTheSourceWithOrWithoutPicturesOrSound) {
  test::UiApp();
  WinFileInfo info;
  info.Fill(MediaFile("clip_h264_aac.mp4"));
  info.show();
  EXPECT_EQ(info.windowTitle(), "File infomation");
  EXPECT_EQ(info.size(), QSize(420, 460));
  // The clip lasts about three seconds, so only the first three characters and the unit are
  // compared.
  EXPECT_EQ(info.DurationText().left(3), "3.0");
  EXPECT_TRUE(info.DurationText().endsWith(" Second"));
  EXPECT_TRUE(info.BoxText("edtFormat").contains("mp4"));
  EXPECT_EQ(info.BoxText("edtResloution"), "640x360");
  EXPECT_EQ(info.BoxText("edtFrameRate"), "30000");
  EXPECT_EQ(info.BoxText("edtTotalFrame"), "1001");
  EXPECT_EQ(info.BoxText("edtAudioForamt"), "aac");
  EXPECT_EQ(info.BoxText("edtSampleRate"), "48000");
  EXPECT_EQ(info.BoxText("edtChannel"), "2");
  test::SaveScreen(info, "file-information");

  // a sound-only file shows its own facts, never those of the file shown before
  info.Fill(MediaFile("audio_stereo.mp3"));
  // Fill is called again on the same window, so this checks that every box is rewritten for the
  // new file.
  EXPECT_EQ(info.DurationText().left(2), "5.");
  // With no video stream, all four picture boxes must be empty rather than keep the previous
  // clip's values.
  for (const char* box : {"edtResloution", "edtBitRate", "edtFrameRate", "edtTotalFrame"})
    EXPECT_EQ(info.BoxText(box), "") << box;
  EXPECT_EQ(info.BoxText("edtAudioForamt"), "mp3");
  EXPECT_EQ(info.BoxText("edtSampleRate"), "44100");

  info.Fill(MediaFile("clip_640x480.mp4"));  // no sound: the audio boxes empty
  EXPECT_EQ(info.BoxText("edtResloution"), "640x480");
  for (const char* box : {"edtAudioForamt", "edtAudioBitRate", "edtSampleRate", "edtChannel"})
    EXPECT_EQ(info.BoxText(box), "") << box;
  // accept closes the dialog at the end of the test.
  info.accept();
}

}  // namespace
}  // namespace quadrel
