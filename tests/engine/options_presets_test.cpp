/*
 * Tests how the "vpre", "fpre", "apre" and "spre" options load presets. A built-in row is found by
 * name, and a short name is completed with the pending video codec. A preset file is read line by
 * line into codec names and codec options, and a bad line raises an FFmpegException that names the
 * file and quotes the line. The last test hands every built-in row's video options to libx264 and
 * checks that the encoder opens. Every test goes through SetOption with a RecordingActions over a
 * fresh TaskSettings.
 */
#include <gtest/gtest.h>

#include <fstream>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include "common/TestMedia.h"
#include "engine/BuiltinPresets.h"
#include "engine/FFmpegException.h"
#include "engine/OptionTable.h"
#include "options_recording_actions.h"

namespace quadrel {
namespace {

// settings_ is declared before actions_ because actions_ keeps a reference to it, and members are
// initialised in declaration order.
class PresetTest : public ::testing::Test {
 protected:
  void Set(const std::string& name, const std::string& value) { SetOption(settings_, actions_, name, value); }
  // Video is the video codec option set, where preset lines for the picture codec land.
  const GenericOptionSet& Video() const { return settings_.codecOptions[AVMEDIA_TYPE_VIDEO]; }

  TaskSettings settings_;
  test::RecordingActions actions_{settings_};
};

// "vcodec" has to be set first, so that the bare "default" can be completed to the libx264 row.
TEST_F(PresetTest, ShortNameIsCompletedWithThePendingCodec) {
  Set("vcodec", "libx264");
  Set("vpre", "default");
  EXPECT_EQ(Video().Get("refs"), "3");
  EXPECT_EQ(Video().Get("direct-pred"), "spatial");  // "directpred=1" as today's libx264 spells it
  EXPECT_EQ(Video().Get("partitions"), "i8x8,i4x4,p8x8,b8x8");
}

// The name already carries its codec, so no pending codec is needed, and the lookup ignores letter
// case.
TEST_F(PresetTest, DeviceRowAppliesDirectlyWhateverTheCase) {
  Set("vpre", "LIBX264-iPod");
  EXPECT_EQ(Video().Get("maxrate"), "1250000");
  EXPECT_EQ(Video().Get("b"), "1000000");
  EXPECT_EQ(Video().Get("coder"), "0");
  EXPECT_FALSE(Video().Has("bf"));  // the iPod row has no B-frame line
  EXPECT_EQ(Video().Get("partitions"), "i4x4,i8x8,p8x8");
}

TEST_F(PresetTest, UnknownPresetThatIsNoFileFails) {
  try {
    Set("vpre", "nonexistent_preset");
    // Reached only if Set did not throw, which fails the test.
    FAIL();
  } catch (const FFmpegException& e) {
    EXPECT_STREQ(e.what(), "Preset \"nonexistent_preset\" not found");
  }
  // "fpre" never looks at the built-in table
  EXPECT_THROW(Set("fpre", "libx264-default"), FFmpegException);
}

TEST_F(PresetTest, PresetFileSetsCodecsAndOptionsAndReportsBadLines) {
  test::ScratchDir dir;
  const std::string good = dir.File("good.ffpreset");
  // The blank lines and the spaces around names and values must be tolerated. The upper-case
  // "ACODEC" still sets the pending audio codec, while "g" goes to the video set and "ab" to the
  // audio set.
  std::ofstream(good) << "\n  ACODEC=mp2\n\n g = 48 \nab=96000\n";
  Set("fpre", good);
  EXPECT_EQ(settings_.pending.audio.codecName, "mp2");
  EXPECT_EQ(Video().Get("g"), "48");
  EXPECT_EQ(settings_.codecOptions[AVMEDIA_TYPE_AUDIO].Get("ab"), "96000");

  const std::string badSyntax = dir.File("syntax.ffpreset");
  // The first line is valid and the second has no name, so the message quotes only the second
  // line, after the file path.
  std::ofstream(badSyntax) << "g=12\n=5\n";
  try {
    Set("apre", badSyntax);
    FAIL();
  } catch (const FFmpegException& e) {
    EXPECT_EQ(std::string(e.what()), badSyntax + ": Invalid syntax: \"=5\"");
  }
  const std::string badOption = dir.File("option.ffpreset");
  // The name is unknown, so the message shows both the raw line and how it was split.
  std::ofstream(badOption) << "no_such_thing=7\n";
  try {
    Set("spre", badOption);
    FAIL();
  } catch (const FFmpegException& e) {
    EXPECT_EQ(std::string(e.what()),
              badOption + ": Invalid option or argument: \"no_such_thing=7\", parsed as \"no_such_thing\" = \"7\"");
  }
}

// Every built-in preset must be accepted by today's libx264 as it is handed over:
// each option takes and the encoder opens.
TEST(BuiltinPresetsTest, EveryPresetOpensTodaysX264) {
  // The table must hold exactly 40 rows, so adding or removing a row changes this count.
  ASSERT_EQ(BuiltinPresets().size(), 40u);
  const AVCodec* x264 = avcodec_find_encoder_by_name("libx264");
  if (!x264) GTEST_SKIP() << "no libx264 in this build";
  for (const BuiltinPreset& preset : BuiltinPresets()) {
    TaskSettings settings;
    test::RecordingActions actions(settings);
    SetOption(settings, actions, "vcodec", "libx264");
    ASSERT_NO_THROW(SetOption(settings, actions, "vpre", preset.name)) << preset.name;
    // The context gets a minimal size, pixel format and time base, which avcodec_open2 needs
    // before it can succeed.
    AVCodecContext* context = avcodec_alloc_context3(x264);
    context->width = 64;
    context->height = 64;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->time_base = {1, 25};
    // AV_OPT_SEARCH_CHILDREN lets libx264's private options be found as well as the generic codec
    // ones.
    for (const auto& [name, value] : settings.codecOptions[AVMEDIA_TYPE_VIDEO].values)
      EXPECT_GE(av_opt_set(context, name.c_str(), value.c_str(), AV_OPT_SEARCH_CHILDREN), 0)
          << preset.name << ": " << name << "=" << value;
    EXPECT_EQ(avcodec_open2(context, x264, nullptr), 0) << preset.name;
    // The context is freed on each row, because the EXPECTs above do not leave the loop.
    avcodec_free_context(&context);
  }
}

}  // namespace
}  // namespace quadrel
