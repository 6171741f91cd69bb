// quadrel-cli convert, in-process: every catalogue entry converts a real clip with
// the shipped settings; naming, skipping and exit statuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "BatchFixture.h"
#include "cli/Command.h"
#include "cli/Commands.h"

namespace quadrel {
namespace {

using testing::HasSubstr;
using testing::Not;

using test::CliRun;
using test::Convert;
using test::FilesIn;

// Adds nothing to BatchTest. The tests use its OutDir, out_, Settings and messages_, and run the
// convert command in-process through test::Convert.
class ConvertCommand : public test::BatchTest {};

TEST_F(ConvertCommand, EveryCatalogueEntryConvertsAClipWithTheShippedSettings) {
  // The clip's own measured length is the reference, so each format is allowed 0.35 s of
  // difference from what the probe reports for the source.
  const std::string clip = test::ShortClip("short.avi", 1.2);
  const double sourceSeconds = test::ProbeOutput(clip).seconds;
  const struct {
    int code;
    const char* ext;
    bool video;
  } entries[] = {
      {0, ".wmv", true},   {100, ".mp4", true}, {101, ".mp4", true}, {200, ".mpg", true}, {201, ".mpg", true},
      {202, ".mp4", true}, {203, ".mp4", true}, {204, ".avi", true}, {205, ".wmv", true}, {206, ".avi", true},
      {207, ".avi", true}, {208, ".dv", true},  {209, ".dv", true},  {300, ".mp3", false}, {301, ".aac", false},
      {302, ".m4a", false}, {303, ".wma", false}, {304, ".wav", false}, {305, ".ogg", false}, {306, ".ac3", false},
  };
  for (const auto& e : entries) {
    SCOPED_TRACE("format " + std::to_string(e.code));
    test::ScratchDir out;
    // A new scratch folder for each entry keeps the output the only file there, so its name is
    // always the plain _(new) one plus the format's extension.
    const CliRun run = Convert({"--format", std::to_string(e.code), "--out", out.Path().string(), "--quiet", clip});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> files = FilesIn(out.Path().string());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0], std::string("short_(new)") + e.ext);
    const test::OutputFacts facts = test::ProbeOutput(out.File(files[0]));
    ASSERT_TRUE(facts.opened);
    // Entries marked without video, the codes from 300 up in the table, must produce no video
    // stream. Every format must keep at least one audio stream.
    EXPECT_EQ(facts.videoStreams > 0, e.video);
    EXPECT_GE(facts.audioStreams, 1);
    EXPECT_NEAR(facts.seconds, sourceSeconds, 0.35);
  }
}

// The encoders a format offers besides its first, each chosen as the settings
// dialog stores it, convert a clip with picture and sound and pass the check.
TEST_F(ConvertCommand, EveryOfferedEncoderConverts) {
  // For each choice, the settings command stores one encoder for the code, as the settings dialog
  // would, and the next conversion must use it.
  const std::string clip = test::ShortClip("short.avi", 1.2);
  const struct {
    const char* code;
    const char* choice;
    const char* ext;
    const char* codec;  // the probe's decoder name for the chosen encoder's output
  } choices[] = {
      {"0", "VideoEncoder=wmv1", ".wmv", "wmv1"},        {"0", "AudioEncoder=wma1", ".wmv", "wmav1"},
      {"201", "AudioEncoder=ac-3", ".mpg", "ac3"},       {"202", "VideoEncoder=xvid", ".mp4", "mpeg4"},
      {"202", "AudioEncoder=mp3", ".mp4", "mp3float"},        {"204", "VideoEncoder=xvid", ".avi", "mpeg4"},
      {"204", "VideoEncoder=msmpeg4", ".avi", "msmpeg4"}, {"204", "VideoEncoder=msmpeg4v2", ".avi", "msmpeg4v2"},
      {"204", "VideoEncoder=mjpeg", ".avi", "mjpeg"},    {"204", "AudioEncoder=mp2", ".avi", "mp2"},
      {"204", "AudioEncoder=ac-3", ".avi", "ac3"},       {"204", "AudioEncoder=pcm_s16", ".avi", "pcm_s16le"},
      {"205", "VideoEncoder=wmv1", ".wmv", "wmv1"},      {"205", "AudioEncoder=wma1", ".wmv", "wmav1"},
      {"302", "AudioEncoder=alac", ".m4a", "alac"},      {"303", "AudioEncoder=wma1", ".wma", "wmav1"},
      {"304", "AudioEncoder=pcm_alaw", ".wav", "pcm_alaw"}, {"304", "AudioEncoder=adpcm_ms", ".wav", "adpcm_ms"},
      {"304", "AudioEncoder=adpcm_ima_wav", ".wav", "adpcm_ima_wav"},
  };
  for (const auto& c : choices) {
    SCOPED_TRACE(std::string(c.code) + " " + c.choice);
    std::ostringstream shown, told;
    ASSERT_EQ(cli::RunSettingsCommand({c.code, c.choice}, shown, told), 0) << told.str();
    test::ScratchDir out;
    const CliRun run = Convert({"--format", c.code, "--out", out.Path().string(), "--quiet", clip});
    EXPECT_EQ(run.status, 0) << run.err;
    // The file name depends only on the code's extension, because each conversion goes to a new
    // scratch folder.
    const test::OutputFacts facts = test::ProbeOutput(out.File(std::string("short_(new)") + c.ext));
    ASSERT_TRUE(facts.opened);
    // rfind at position 0 is a prefix test. VideoEncoder=xvid checks the video codec, expected to
    // start with mpeg4(, and each AudioEncoder choice checks the audio codec instead.
    const bool video = std::string(c.choice).rfind("Video", 0) == 0;
    EXPECT_THAT(video ? facts.videoCodec : facts.audioCodec, testing::StartsWith(std::string(c.codec) + "("));
  }
}

// Format 300 gets one unreadable file, one empty file and one readable sound file. The readable
// one converts, the other two are reported on the error stream, and the status is 1.
TEST_F(ConvertCommand, UnopenableFilesAreSkippedWhileTheOthersConvert) {
  const CliRun run = Convert({"--format", "300", "--out", OutDir(), test::MediaFile("not_media.avi"),
                           test::MediaFile("empty.mp4"), test::MediaFile("audio_mono.wav")});
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, HasSubstr("not_media.avi"));
  // Each path once, in the user's words.
  const std::string empty = test::MediaFile("empty.mp4");
  // The empty file's path must not appear twice joined by a colon.
  EXPECT_THAT(run.err, Not(HasSubstr(empty + ": " + empty)));
  EXPECT_THAT(run.err, HasSubstr("not a media file this program reads"));
  EXPECT_THAT(run.err, HasSubstr("empty.mp4"));
  EXPECT_THAT(FilesIn(OutDir()), testing::ElementsAre("audio_mono_(new).mp3"));
  EXPECT_THAT(run.out, HasSubstr("audio_mono.wav"));
  // The standard output names the converted source and contains the word failed.
  EXPECT_THAT(run.out, HasSubstr("failed"));
}

// The same conversion runs twice. The first output stays and the second is named _(new_1). The
// trim 0.5,1 gives a 1-second output, so its second number is a length.
TEST_F(ConvertCommand, EarlierOutputsAreKeptAndNonLatinNamesWork) {
  const std::string clip = test::MediaFile("clip ünïcødé 日本.avi");
  for (int i = 0; i < 2; ++i) {
    const CliRun run = Convert({"--format", "304", "--out", OutDir(), "--quiet", "--trim", "0.5,1", clip});
    ASSERT_EQ(run.status, 0) << run.err;
  }
  EXPECT_THAT(FilesIn(OutDir()), testing::ElementsAre("clip ünïcødé 日本_(new).wav", "clip ünïcødé 日本_(new_1).wav"));
  EXPECT_NEAR(test::ProbeOutput(out_.File("clip ünïcødé 日本_(new_1).wav")).seconds, 1.0, 0.1);
}

// The first picture of a file as packed RGB rows (decoded by the ffmpeg tool).
std::string FirstPictureRgb(const std::string& file, const std::string& raw) {
  // Both paths are wrapped in single quotes on the command line. On failure the empty string
  // returned makes the size check below fail.
  if (!test::RunFfmpeg("-i '" + file + "' -frames:v 1 -f rawvideo -pix_fmt rgb24 '" + raw + "'")) return {};
  std::ifstream in(raw, std::ios::binary);
  // rgb24 gives three bytes per pixel with rows top to bottom, so a 320x240 picture is 230,400
  // bytes.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(ConvertCommand, CropAndZoomReachTheOutput) {
  // A green square with red borders left and right and a blue band along its top;
  // the crop takes the borders off. Format 204 stores 320x240: stretched, the square
  // fills it; letterboxed, it stays square between black bars of 40 pixels; panned
  // and scanned, its top and bottom are cut towards 4:3, so the band goes too.
  const std::string source = out_.File("bordered.avi");
  // A red 320x240 field has a green 240x240 square laid on at x=40, leaving 40 red columns on each
  // side, and then a 20-pixel blue band drawn across the square's top.
  ASSERT_TRUE(test::RunFfmpeg("-f lavfi -i color=c=red:size=320x240:rate=25:duration=0.5 -f lavfi -i "
                              "color=c=0x00C000:size=240x240:rate=25:duration=0.5 -filter_complex "
                              "overlay=40:0,drawbox=x=40:y=0:w=240:h=20:color=0x0000C0:t=fill "
                              "-c:v mpeg4 -q:v 2 '" + source + "'"));
  // Letterbox: the square, scaled to 240 rows, stays 240 wide, leaving (320-240)/2 = 40 black
  // columns on each side. Pan and scan: 240 wide at 4:3 keeps 180 rows, cutting 30 from the top,
  // which takes the 20-pixel band with it.
  const struct {
    const char* zoom;
    int bar;    // black columns at each side
    bool band;  // the blue band survives at the top
  } cases[] = {{"full", 0, true}, {"lbox", 40, true}, {"pan", 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zoom);
    test::ScratchDir out;
    // The two nonzero crop values remove the 40 red columns left and right, so no variant may show
    // any red pixel.
    const CliRun run = Convert({"--format", "204", "--out", out.Path().string(), "--quiet", "--zoom", c.zoom,
                                "--crop", "0,0,40,40", source});
    ASSERT_EQ(run.status, 0) << run.err;
    const test::OutputFacts facts = test::ProbeOutput(out.File("bordered_(new).avi"));
    ASSERT_EQ(facts.width, 320);
    ASSERT_EQ(facts.height, 240);
    const std::string rgb = FirstPictureRgb(out.File("bordered_(new).avi"), out.File("first.rgb"));
    ASSERT_EQ(rgb.size(), 320u * 240 * 3);
    const auto pixel = [&](int x, int y) {
      // Pixel (x, y) starts at byte (y * 320 + x) * 3, so for (10, 2) that is byte 1950.
      const auto* p = reinterpret_cast<const uint8_t*>(rgb.data()) + (y * 320 + x) * 3;
      return std::array<int, 3>{p[0], p[1], p[2]};
    };
    int red = 0;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) red += pixel(x, y)[0] > 150 && pixel(x, y)[1] < 100;
    EXPECT_EQ(red, 0) << "the crop leaves no border";
    // Columns are sampled 4 pixels inside each edge or bar and in the middle. At row 5 they fall
    // in the blue band, unless pan and scan cut it off and the square's green shows instead.
    for (const int x : {c.bar + 4, 160, 315 - c.bar}) {
      const std::array<int, 3> top = pixel(x, 5);
      if (c.band)
        EXPECT_TRUE(top[2] > 150 && top[1] < 100) << x << ",5 blue";
      else
        EXPECT_GT(top[1], 150) << x << ",5 green";
    }
    for (const int y : {40, 120, 230}) {
      for (const int x : {c.bar + 4, 160, 315 - c.bar}) EXPECT_GT(pixel(x, y)[1], 150) << x << "," << y << " green";
      if (c.bar == 0) continue;
      // Inside each 40-pixel bar, at x 2, 36, 283 and 317, the pixel must be near black, with its
      // three channels summing to under 60.
      for (const int x : {2, c.bar - 4, 320 - c.bar + 3, 317})
        EXPECT_LT(pixel(x, y)[0] + pixel(x, y)[1] + pixel(x, y)[2], 60) << x << "," << y << " black";
    }
  }
}

// Each bad argument ends with status 2 and an error naming what was wrong. Format errors list the
// valid codes, so 203 appears, and nothing is written to the output folder.
TEST_F(ConvertCommand, UsageErrors) {
  const std::string clip = test::ShortClip("short.avi", 1.2);
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--format", "999", clip}, "203"},  // the valid codes are listed
      {{"--format", "abc", clip}, "203"},
      {{"--format", "-1", clip}, "203"},
      {{"--trim", "x", clip}, "--trim"},
      {{"--trim", "-1", clip}, "--trim"},
      {{"--trim", "1,2,3", clip}, "--trim"},
      {{"--crop", "1,2,3", clip}, "--crop"},
      {{"--crop", "1,2,3,-4", clip}, "--crop"},
      {{"--zoom", "stretch", clip}, "--zoom"},
      {{"--jobs", "0", clip}, "--jobs"},
      {{"--out", OutDir()}, "FILE"},
  };
  for (const auto& c : cases) {
    const CliRun run = Convert(c.args);
    EXPECT_EQ(run.status, 2) << c.args[0] << " " << c.args[1];
    EXPECT_THAT(run.err, HasSubstr(c.says)) << c.args[0] << " " << c.args[1];
  }
  EXPECT_TRUE(FilesIn(OutDir()).empty());
}

// An --out folder that does not exist, even three levels deep, is created before converting.
TEST_F(ConvertCommand, MissingOutputFolderIsCreated) {
  const std::string nested = out_.File("a/b/c");
  const CliRun run = Convert({"--format", "300", "--out", nested, "--quiet", test::MediaFile("audio_mono.wav")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(std::filesystem::exists(nested + "/audio_mono_(new).mp3"));
}

// HOME points to a scratch folder, so the fallback folder corvexa is made there. The stored folder
// lies under /proc where it cannot be created. Both files go to the fallback, one warning covers
// them, and the stored setting is replaced.
TEST_F(ConvertCommand, StoredOutputFolderThatCannotBeMadeFallsBackWithTheMessage) {
  test::ScratchDir home;
  test::ScopedEnv homeEnv("HOME", home.Path().string());
  const std::string fallback = home.File("corvexa");
  const std::string stored = "/proc/quadrel-no/stored";
  Settings().SetOutPutDir(stored);  // the application's own setting
  const CliRun run = Convert({"--format", "300", "--quiet", test::MediaFile("audio_mono.wav"),
                              test::MediaFile("audio_stereo.mp3")});
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(messages_.Shown().size(), 1u);  // once, not once per file
  EXPECT_EQ(messages_.Shown()[0].text,
            "Cannot create output directory:" + stored + ".It will create default directory " + fallback + "!");
  EXPECT_EQ(messages_.Shown()[0].caption, "Warning");
  EXPECT_THAT(FilesIn(fallback), testing::ElementsAre("audio_mono_(new).mp3", "audio_stereo_(new).mp3"));
  EXPECT_EQ(Settings().OutPutDir(), fallback);  // the stored folder was replaced
}

TEST_F(ConvertCommand, TypedOutputFolderThatCannotBeWrittenIsRefused) {
  test::ScratchDir home;
  test::ScopedEnv homeEnv("HOME", home.Path().string());
  // An --out folder typed on the command line is never replaced by the fallback. Whether it cannot
  // be created or cannot be written, the run ends with status 2 naming the folder and --out.
  for (const std::string& folder : {std::string("/proc/quadrel-no/out"), std::string("/proc")}) {
    const CliRun run = Convert({"--format", "300", "--out", folder, "--quiet", test::MediaFile("audio_mono.wav")});
    EXPECT_EQ(run.status, 2) << folder;
    EXPECT_THAT(run.err, HasSubstr(folder)) << folder;
    EXPECT_THAT(run.err, HasSubstr("--out")) << folder;
  }
  EXPECT_TRUE(messages_.Shown().empty());
  EXPECT_FALSE(std::filesystem::exists(home.File("corvexa")));  // nothing went elsewhere
}

// The average luma of the first frame, read with the ffprobe tool.
double FirstFrameLuma(const std::string& file) {
  // ffprobe's lavfi movie source feeds the file through signalstats. read_intervals %+#1 stops
  // after the first frame, whose YAVG tag is the average luma. The function returns -1 if the
  // command cannot start or prints nothing.
  const std::string command = "ffprobe -v error -f lavfi \"movie='" + file +
                              "',signalstats\" -show_entries frame_tags=lavfi.signalstats.YAVG -of csv=p=0 "
                              "-read_intervals %+#1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char line[64] = {};
  const bool read = fgets(line, sizeof line, pipe) != nullptr;
  pclose(pipe);
  return read ? std::atof(line) : -1;
}

TEST_F(ConvertCommand, EffectOptionsReachTheFrameHook) {
  const std::string clip = test::ShortClip("short.avi", 1.2);
  test::ScratchDir plain, dark;
  ASSERT_EQ(Convert({"--format", "204", "--out", plain.Path().string(), "--quiet", clip}).status, 0);
  // Brightness 0 must darken the first frame to below 20 average luma, while the plain conversion
  // stays above 60.
  const CliRun run = Convert({"--format", "204", "--out", dark.Path().string(), "--quiet", "--brightness", "0", clip});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_GT(FirstFrameLuma(plain.File("short_(new).avi")), 60);
  EXPECT_LT(FirstFrameLuma(dark.File("short_(new).avi")), 20);

  // 9999 is outside the accepted range, which makes it a usage error with status 2.
  EXPECT_EQ(Convert({"--brightness", "9999", clip}).status, 2);
}

// With neither --format nor --out given, the stored format 304 and the stored output folder apply,
// so a .wav file lands in OutDir.
TEST_F(ConvertCommand, DefaultsComeFromTheStoredSettings) {
  Settings().SetFormat(304, "WAV - Waveform Audio (*.wav)");
  const CliRun run = Convert({"--quiet", test::MediaFile("audio_mono.wav")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(FilesIn(OutDir()), testing::ElementsAre("audio_mono_(new).wav"));
}

}  // namespace
}  // namespace quadrel
