/*
 * Tests BuildOptions and the letterbox bar arithmetic beside it. BuildOptions turns a job record,
 * the format's and stored settings' keys, and what is known of the source picture into the
 * engine's output and input options. Keys are read through lambdas over maps, so an absent key
 * yields whatever default the builder passes. The Build helper copies the job's crop into the
 * output first and counts how often the builder asks about a default size. Cases cover letterbox,
 * full and pan-and-scan zoom, encoder-specific sizes and pixel formats, disc targets, audio
 * values, bit and frame rates, and non-square pixels.
 */
#include "batch/OptionBuilder.h"

#include <gtest/gtest.h>

#include <map>

#include "batch/LetterboxPad.h"
#include "engine/FFmpegException.h"

namespace quadrel {
namespace {

using Keys = std::map<std::string, std::string>;

SectionReader ReaderOf(const Keys& keys) {
  // Returns the stored text for a key, or the caller's default when the map has no such key.
  return [keys](const std::string& key, const std::string& def) {
    auto it = keys.find(key);
    return it == keys.end() ? def : it->second;
  };
}

struct Built {
  TOutputOptions out;
  TInputOptions in;
  // The number of times the builder asked its question; the answer is the same for every ask
  // within one Build.
  int questions = 0;
};

Built Build(const Keys& format, const Keys& settings, const TlvFilesRecord& job, const SourcePicture& source,
            bool answerYes = true) {
  Built b;
  b.out.FileName = "/out/clip_(new).mp4";
  if (HasCrop(job)) {  // the batch copies the job's crop before the build
    b.out.CropTop = job.CropTop;
    b.out.CropBottom = job.CropBottom;
    b.out.CropLeft = job.CropLeft;
    b.out.CropRight = job.CropRight;
  }
  // The last argument is the question callback: it counts each call and answers with answerYes.
  BuildOptions(job, {ReaderOf(format), ReaderOf(settings)}, source, b.out, b.in, [&] {
    ++b.questions;
    return answerYes;
  });
  return b;
}

TlvFilesRecord Job(const std::string& zoom, int crop = 0) {
  TlvFilesRecord job;
  job.ZoomMode = zoom;
  job.CropTop = job.CropBottom = job.CropLeft = job.CropRight = crop;
  return job;
}

// The fields are whether there is video, then width, height and bit rate. The bit rate is what an
// as source video bit rate becomes.
const SourcePicture k1080{true, 1920, 1080, 5000000};
const SourcePicture k480{true, 640, 480, 900000};

Keys VideoKeys(const std::string& size, const std::string& encoder = "mpeg4") {
  return {{"paraVideoEncoder", encoder}, {"paraVideoSize", size}, {"paraAudioEncoder", "aac"},
          {"paraVolume", "256"}};
}

TEST(OptionBuilder, LetterboxFitsWidePictureWithBarsAboveAndBelow) {
  Built b = Build({}, VideoKeys("320x240"), Job("lbox"), k1080);
  // 1920x1080 into 320x240 keeps the width at 320 and scales the height to 320 * 1080 / 1920 =
  // 180. That leaves bars of (240 - 180) / 2 = 30.
  EXPECT_EQ(b.out.FrameSize, "320x180");
  EXPECT_EQ(b.out.AspectRatio, "320:180");
  EXPECT_EQ(b.out.VideoFilters, "pad=320:240:0:30");
  EXPECT_EQ(b.out.CropTop, 0);
  EXPECT_EQ(b.out.CropLeft, 0);
}

TEST(OptionBuilder, LetterboxOfSameSizeHasNoBars) {
  Built b = Build({}, VideoKeys("640x480"), Job("lbox"), k480);
  EXPECT_EQ(b.out.FrameSize, "640x480");
  EXPECT_EQ(b.out.VideoFilters, "pad=640:480:0:0");
}

TEST(OptionBuilder, LetterboxWithJobCropFitsTheCroppedPicture) {
  // The crop (width:height:left:top) comes first; the bars are those of the
  // cropped picture in the target.
  const struct {
    int top, bottom, left, right;
    const char* size;
    const char* filter;
  } cases[] = {
      {10, 10, 10, 10, "320x240", "crop=620:460:10:10,scale=320:236,pad=320:240:0:2"},
      {0, 0, 80, 80, "640x360", "crop=480:480:80:0,scale=360:360,pad=640:360:140:0"},  // square into 16:9
      {60, 60, 0, 0, "320x240", "crop=640:360:0:60,scale=320:180,pad=320:240:0:30"},  // 16:9 into 4:3
  };
  // In the square case, 640 - 80 - 80 = 480 gives a 480x480 crop. It scales to 360x360 inside
  // 640x360, with bars of (640 - 360) / 2 = 140 on each side.
  for (const auto& c : cases) {
    TlvFilesRecord job = Job("lbox");
    job.CropTop = c.top, job.CropBottom = c.bottom, job.CropLeft = c.left, job.CropRight = c.right;
    Built b = Build({}, VideoKeys(c.size), job, k480);
    EXPECT_EQ(b.out.VideoFilters, c.filter) << c.size;
    // The filter chain does the scaling, so no frame size is set alongside it.
    EXPECT_EQ(b.out.FrameSize, "");
    // The filter crops; the engine's own crop fields must not crop a second time.
    EXPECT_EQ(b.out.CropTop + b.out.CropBottom + b.out.CropLeft + b.out.CropRight, 0);
  }
}

TEST(OptionBuilder, FullZoomKeepsTheJobCrop) {
  Built b = Build({}, VideoKeys("640x480"), Job("full", 10), k480);
  EXPECT_EQ(b.out.CropTop, 10);
  EXPECT_EQ(b.out.CropBottom, 10);
  EXPECT_EQ(b.out.CropLeft, 10);
  EXPECT_EQ(b.out.CropRight, 10);
  EXPECT_EQ(b.out.FrameSize, "640x480");
  EXPECT_EQ(b.out.AspectRatio, "640:480");
  EXPECT_EQ(b.out.VideoFilters, "");
}

TEST(OptionBuilder, H263SnapsToItsPictureSizes) {
  const struct {
    const char* size;
    const char* expected;
  } cases[] = {{"320x240", "352x288"}, {"800x600", "704x576"}, {"176x144", "176x144"}, {"352x240", "352x288"}};
  for (const auto& c : cases) {
    Built b = Build({}, VideoKeys(c.size, "h263"), Job("full"), k480);
    EXPECT_EQ(b.out.VideoCodec, "h263");
    EXPECT_EQ(b.out.FrameSize, c.expected) << c.size;
  }
}

TEST(OptionBuilder, FrameSizeTextThatCannotBeReadAsksForTheDefault) {
  const struct {
    const char* size;
    bool yes;
    int questions;
    const char* expected;
  } cases[] = {
      {"null", true, 1, "320x240"}, {"null", false, 1, "640x480"}, {"x240", true, 1, "320x240"},
      {"as source", true, 0, "640x480"}, {"abcx200", true, 0, "640x200"}, {"300xabc", true, 0, "300x480"},
  };
  // Only a size with no readable width or height asks the question; yes gives 320x240 and no keeps
  // the source's 640x480. As source, or one readable half, fills the rest from the source without
  // asking.
  for (const auto& c : cases) {
    Built b = Build({}, VideoKeys(c.size), Job("full"), k480, c.yes);
    EXPECT_EQ(b.questions, c.questions) << c.size;
    EXPECT_EQ(b.out.FrameSize, c.expected) << c.size;
  }
}

TEST(OptionBuilder, VideoBitRate) {
  const struct {
    const char* stored;
    int32_t expected;
  } cases[] = {{"800", 800000}, {"as source", 900000}, {"fast", 900000}, {"0", -1}, {"-5", -1}};
  for (const auto& c : cases) {
    Keys keys = VideoKeys("640x480");
    keys["paraVideoBitRate"] = c.stored;
    EXPECT_EQ(Build({}, keys, Job("full"), k480).out.VideoBitrate, c.expected) << c.stored;
  }
  EXPECT_EQ(Build({}, VideoKeys("640x480"), Job("full"), k480).out.VideoBitrate, 512000);
}

TEST(OptionBuilder, PresetAndContainerFollowTheFormatName) {
  const struct {
    const char* format;
    const char* preset;
    const char* container;
  } cases[] = {{"PSP", "libx264-psp", "PSP"},
               {"ipod", "libx264-ipod", "ipod"},
               {"ps3", "libx264-ps3", ""},
               {"mp4", "libx264-mp4", ""},
               {"null", "libx264-mp4", ""}};
  // The preset is libx264- plus the lower-cased format name, or libx264-mp4 for a name not on the
  // list. Only PSP and ipod set the container, keeping the case they were given.
  for (const auto& c : cases) {
    Built b = Build({{"Format", c.format}}, VideoKeys("640x480", "libx264"), Job("full"), k480);
    EXPECT_EQ(b.out.VideoCodec, "libx264");
    EXPECT_EQ(b.out.VideoPreset, c.preset) << c.format;
    EXPECT_EQ(b.out.FileFormat, c.container) << c.format;
  }
}

TEST(OptionBuilder, EncoderNamesOutsideTheListLeaveTheContainerDefault) {
  // An encoder not on the builder's list sets no codec, which leaves the container's default, yet
  // video stays enabled. The match is case-sensitive, as MPEG4 shows.
  for (const char* enc : {"wmv3", "flv", "MPEG4"}) {
    Built b = Build({}, VideoKeys("640x480", enc), Job("full"), k480);
    EXPECT_EQ(b.out.VideoCodec, "") << enc;
    EXPECT_FALSE(b.out.DisableVideo);
  }
  EXPECT_EQ(Build({}, VideoKeys("640x480", "mpeg2video"), Job("full"), k480).out.TargetType, 3);
}

TEST(OptionBuilder, EncodersGetThePixelFormatEveryPlayerReads) {
  // DV picks its pixel format by frame size: 720x480 gives yuv411p and 720x576 gives yuv420p.
  EXPECT_EQ(Build({}, VideoKeys("720x480", "dvvideo"), Job("full"), k480).out.ExtOptions, "pix_fmt=yuv411p");
  EXPECT_EQ(Build({}, VideoKeys("720x576", "dvvideo"), Job("full"), k480).out.ExtOptions, "pix_fmt=yuv420p");
  for (const char* encoder : {"mpeg4", "libx264", "libxvid"})
    EXPECT_EQ(Build({}, VideoKeys("720x480", encoder), Job("full"), k480).out.ExtOptions, "pix_fmt=yuv420p") << encoder;
  EXPECT_EQ(Build({}, VideoKeys("720x480", "wmv2"), Job("full"), k480).out.ExtOptions, "");
}

TEST(OptionBuilder, DiscTargets) {
  const struct {
    const char* format;
    const char* size;
    int type, norm;
    const char* aspect;
  } cases[] = {{"NTSC-DVD", "720x480", 3, 2, "16:9"}, {"ntsc-dvd", "352x240", 3, 2, "4:3"},
               {"pal-dvd", "720x576", 3, 1, "16:9"},  {"pal-vcd", "352x288", 1, 1, "4:3"},
               {"ntsc-svcd", "480x480", 2, 2, "4:3"}, {"mpegts", "352x288", 0, 0, ""}};
  for (const auto& c : cases) {
    // Audio-only build so that the zoom does not replace the aspect ratio.
    Built b = Build({{"Format", c.format}}, {{"paraVideoSize", c.size}}, Job("lbox"), k480);
    EXPECT_EQ(b.out.TargetType, c.type) << c.format;
    EXPECT_EQ(b.out.TargetNorm, c.norm) << c.format;
    EXPECT_EQ(b.out.AspectRatio, c.aspect) << c.format;
  }
}

TEST(OptionBuilder, NoVideoEncoderMakesAnAudioOnlyConversion) {
  // With no keys at all there is no video encoder, so the input drops video with vn=1 and audio
  // takes the builder's defaults.
  Built b = Build({}, {}, Job("lbox"), k480);
  EXPECT_EQ(b.in.ExtOptions, "vn=1");
  EXPECT_TRUE(b.out.DisableVideo);
  EXPECT_TRUE(b.out.DisableSubtitle);
  EXPECT_EQ(b.out.AudioCodec, "libfaac");
  EXPECT_EQ(b.out.Volume, 3);
  EXPECT_EQ(b.out.AudioChannels, 2);
  EXPECT_EQ(b.out.AudioSampleRate, 44100);
  EXPECT_EQ(b.out.AudioBitrate, 128000);
  EXPECT_EQ(b.out.FrameSize, "");
  EXPECT_EQ(b.out.VideoFilters, "");
}

TEST(OptionBuilder, AudioValues) {
  const struct {
    Keys keys;
    int32_t channels, rate, bitrate, volume;
  } cases[] = {
      {{{"paraAudioBitRate", "96.5"}}, 2, 44100, 96500, 3},
      {{{"paraAudioBitRate", "as source"}, {"paraChannel", "as source"}}, -1, 44100, -1, 3},
      {{{"paraSampleRate", "as source"}, {"paraVolume", "256"}}, 2, -1, 128000, -1},
      {{{"paraChannel", "0"}, {"paraSampleRate", "x"}, {"paraAudioBitRate", "0"}}, -1, -1, -1, 3},
      {{{"paraVolume", "512"}, {"paraChannel", "1"}}, 1, 44100, 128000, 512},
  };
  // A bit rate in kilobits may have a fraction (96.5 gives 96500). As source, zero or unreadable
  // values give -1 for channels, sample rate and bit rate. A volume of 256 gives -1, while 512
  // passes through unchanged.
  for (const auto& c : cases) {
    Built b = Build({}, c.keys, Job("lbox"), k480);
    EXPECT_EQ(b.out.AudioChannels, c.channels);
    EXPECT_EQ(b.out.AudioSampleRate, c.rate);
    EXPECT_EQ(b.out.AudioBitrate, c.bitrate);
    EXPECT_EQ(b.out.Volume, c.volume);
  }
}

TEST(OptionBuilder, AudioOfAVideoConversion) {
  Keys keys = VideoKeys("640x480");
  // libamr_nb is renamed to the engine's libopencore_amrnb encoder name.
  keys["paraAudioEncoder"] = "libamr_nb";
  Built b = Build({}, keys, Job("full"), k480);
  EXPECT_EQ(b.out.AudioCodec, "libopencore_amrnb");
  EXPECT_FALSE(b.out.DisableAudio);
  EXPECT_EQ(b.in.ExtOptions, "");

  // An audio encoder of blanks alone disables audio.
  keys["paraAudioEncoder"] = "  ";
  EXPECT_TRUE(Build({}, keys, Job("full"), k480).out.DisableAudio);
}

TEST(OptionBuilder, SourceWithoutVideoDisablesVideoButKeepsAudio) {
  // A default SourcePicture has no video, so the video options are dropped without any size
  // question while audio keeps its encoder.
  Built b = Build({}, VideoKeys("640x480"), Job("lbox"), SourcePicture{});
  EXPECT_TRUE(b.out.DisableVideo);
  EXPECT_EQ(b.out.FrameSize, "");
  EXPECT_EQ(b.out.VideoFilters, "");
  EXPECT_EQ(b.out.AudioCodec, "aac");
  EXPECT_EQ(b.questions, 0);
}

TEST(OptionBuilder, VolumeThatIsNotAnIntegerIsAnError) {
  Keys keys = VideoKeys("640x480");
  keys["paraVolume"] = "loud";
  // Volume text that is not an integer throws rather than falling back to a default.
  EXPECT_THROW(Build({}, keys, Job("full"), k480), FFmpegException);
}

TEST(OptionBuilder, FrameRateKeepsTheStoredText) {
  const struct {
    const char* stored;
    const char* expected;
  } cases[] = {{"25", "25"}, {"29.97", "29.97"}, {"as source", ""}, {"0", ""}, {"pal", ""}};
  for (const auto& c : cases) {
    Keys keys = VideoKeys("640x480");
    keys["paraFrameRate"] = c.stored;
    // A positive number passes through as the same text, so 29.97 is not rounded. As source, zero
    // and other text leave it empty.
    EXPECT_EQ(Build({}, keys, Job("full"), k480).out.FrameRate, c.expected) << c.stored;
  }
}

TEST(OptionBuilder, PanAndScanCropsEvenlyTowardsFourByThree) {
  // 1920x1080 is wider than 4:3: left and right are cropped alike to 1440 wide.
  Built wide = Build({}, VideoKeys("640x480"), Job("pan"), k1080);
  // Keeping 4:3 at 1080 rows leaves 1080 * 4 / 3 = 1440 columns, so (1920 - 1440) / 2 = 240 go
  // from each side.
  EXPECT_EQ(wide.out.CropLeft, 240);
  EXPECT_EQ(wide.out.CropRight, 240);
  EXPECT_EQ(wide.out.CropTop, 0);
  EXPECT_EQ(wide.out.FrameSize, "640x480");
  EXPECT_EQ(wide.out.AspectRatio, "640:480");

  // 480x640 (portrait) is taller: top and bottom.
  Built tall = Build({}, VideoKeys("640x480"), Job("pan"), SourcePicture{true, 480, 640, 0});
  // 480 columns at 4:3 keep 480 * 3 / 4 = 360 rows, so (640 - 360) / 2 = 140 go from top and
  // bottom.
  EXPECT_EQ(tall.out.CropTop, 140);
  EXPECT_EQ(tall.out.CropBottom, 140);
  EXPECT_EQ(tall.out.CropLeft, 0);

  // Exactly 4:3 crops nothing.
  Built same = Build({}, VideoKeys("320x240"), Job("pan"), k480);
  EXPECT_EQ(same.out.CropLeft + same.out.CropRight + same.out.CropTop + same.out.CropBottom, 0);
}

TEST(OptionBuilder, UnknownZoomModeSetsNoSize) {
  Built b = Build({}, VideoKeys("320x240"), Job("stretch"), k480);
  EXPECT_EQ(b.out.FrameSize, "");
  EXPECT_EQ(b.out.AspectRatio, "");
  EXPECT_EQ(b.out.VideoFilters, "");
}

TEST(OptionBuilder, FilterIsAppendedToExistingFilters) {
  Built b;
  b.out.VideoFilters = "hflip";
  // A null question callback works here because the size can be read. The pad is joined to the
  // existing filter with a comma.
  BuildOptions(Job("lbox"), {ReaderOf({}), ReaderOf(VideoKeys("640x480"))}, k480, b.out, b.in, nullptr);
  EXPECT_EQ(b.out.VideoFilters, "hflip,pad=640:480:0:0");
}

TEST(OptionBuilder, PixelsThatAreNotSquareKeepThePictureShape) {
  // 720x576 with 16:15 pixels is 768x576 on screen (4:3); 720x480 with 32:27 is 854x480 (16:9).
  const SourcePicture pal{true, 720, 576, 0, 16, 15};
  const SourcePicture wide{true, 720, 480, 0, 32, 27};
  const struct {
    const char* what;
    SourcePicture source;
    std::string size, zoom, encoder;
    const char* frameSize;
    const char* aspect;
    const char* filter;
    int cropLeft, cropTop;
  } cases[] = {
      {"own size, full", pal, "as source", "full", "mpeg4", "768x576", "768:576", "", -1, -1},
      {"own size, letterbox", pal, "as source", "lbox", "mpeg4", "768x576", "768:576", "pad=768:576:0:0", -1, -1},
      {"4:3 into 320x240", pal, "320x240", "lbox", "mpeg4", "320x240", "320:240", "pad=320:240:0:0", -1, -1},
      {"16:9 into 320x240", wide, "320x240", "lbox", "mpeg4", "320x180", "320:180", "pad=320:240:0:30", -1, -1},
      {"4:3 needs no pan", pal, "320x240", "pan", "mpeg4", "320x240", "320:240", "", -1, -1},
      {"16:9 pans its sides", wide, "320x240", "pan", "mpeg4", "320x240", "320:240", "", 90, -1},
      {"DV is shown 4:3", pal, "720x576", "full", "dvvideo", "720x576", "4:3", "", -1, -1},
  };
  // Sizes follow the displayed shape: as source gives 720 * 16 / 15 = 768 wide. The wide source
  // shows about 853 columns. Reaching 4:3 keeps 640 of them, three quarters of the 720 stored, so
  // (720 - 540) / 2 = 90 are panned off each side. For the dvvideo case the aspect is given as
  // 4:3, not as the frame size.
  for (const auto& c : cases) {
    const Built b = Build({}, VideoKeys(c.size, c.encoder), Job(c.zoom), c.source);
    EXPECT_EQ(b.out.FrameSize, c.frameSize) << c.what;
    EXPECT_EQ(b.out.AspectRatio, c.aspect) << c.what;
    EXPECT_EQ(b.out.VideoFilters, c.filter) << c.what;
    if (c.cropLeft >= 0) EXPECT_EQ(b.out.CropLeft, c.cropLeft) << c.what;
  }
}

TEST(LetterboxPad, Cases) {
  const struct {
    int sw, sh, w, h;
    LetterboxBars bars;
  } cases[] = {
      {1920, 1080, 320, 240, {30, 30, 0, 0}},   // wider source, smaller target
      {640, 480, 640, 480, {0, 0, 0, 0}},       // same size
      {480, 640, 320, 240, {0, 0, 70, 70}},     // portrait into landscape
      {320, 180, 640, 480, {60, 60, 0, 0}},     // upscale of a wide picture
      {320, 240, 640, 360, {0, 0, 80, 80}},     // upscale of a 4:3 picture into 16:9
      {320, 240, 640, 480, {0, 0, 0, 0}},       // same shape, larger
      {640, 360, 320, 480, {150, 150, 0, 0}},   // narrower target
      {0, 0, 320, 240, {0, 0, 0, 0}},           // no picture size
  };
  for (const auto& c : cases) {
    // Bars are top, bottom, left, right. The source is scaled to fit the target with its shape
    // kept, and the spare room is split evenly. For example, 640x360 into 320x480 scales to
    // 320x180, leaving (480 - 180) / 2 = 150 above and below. A zero source size gives no bars.
    EXPECT_EQ(ComputeLetterboxBars(c.sw, c.sh, c.w, c.h), c.bars)
        << c.sw << "x" << c.sh << " -> " << c.w << "x" << c.h;
  }
}

}  // namespace
}  // namespace quadrel
