/*
 * Tests how option records become task settings. ParseOptionText splits the ExtOptions text into
 * name/value lines with lower-case names. ApplyInputOptions and ApplyOutputOptions apply that text
 * first and the record's own fields after it, so the fields win. ApplyOutputOptions returns a
 * plan, from which ApplyOutputStreamOptions adds extra streams once an output exists. Other cases
 * cover fields that are always assigned, metadata order, and how "target" picks PAL or NTSC.
 */
#include <gtest/gtest.h>

#include "engine/FFmpegException.h"
#include "engine/OptionTable.h"
#include "engine/support/FFUtils.h"
#include "options_recording_actions.h"

namespace quadrel {
namespace {

class RecordOrderTest : public ::testing::Test {
 protected:
  TaskSettings settings_;
  test::RecordingActions actions_{settings_};
};

TEST(OptionTextTest, LinesSplitAtBreaksAndCrlfMarksWithLowerCaseNames) {
  // A lone "\r" or the literal "<CRLF>" breaks a line just as "\r\n" and "\n" do. Only the first
  // '=' splits, so "vf" keeps "scale=320:240 ". A line without '=' gets an empty value, and an
  // empty line gives an empty pair.
  const auto lines = ParseOptionText("  AB=128000<CRLF>Ar=22050\r\nvf=scale=320:240 \rflag\n\nx=  spaced ");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"ab", "128000"}, {"ar", "22050"}, {"vf", "scale=320:240 "}, {"flag", ""}, {"", ""}, {"x", "  spaced"}};
  EXPECT_EQ(lines, expected);
}

TEST_F(RecordOrderTest, InputRecordAppliesTextThenFields) {
  TInputOptions input;
  input.FileName = "in.avi";
  // "itsoffset=2" is read in seconds and stored as 2000000 microseconds. "F=avi" is overridden by
  // the FileFormat field.
  input.ExtOptions = "itsoffset=2<CRLF>F=avi<CRLF>vf=ignored";
  input.FileFormat = "mpeg";  // the field comes after the text
  input.StartTime = 1500000;
  input.ProgramID = 3;
  ApplyInputOptions(settings_, actions_, input);
  EXPECT_EQ(settings_.pending.fileFormat, "mpeg");
  EXPECT_EQ(settings_.pending.inputTsOffset, 2000000);
  EXPECT_EQ(settings_.pending.startTime, 1500000);
  EXPECT_EQ(settings_.pending.programId, 3);
  EXPECT_EQ(settings_.pending.videoFilters, "");  // collected only for outputs
  EXPECT_EQ(settings_.inputOptions.FileName, "in.avi");
}

TEST_F(RecordOrderTest, RecordFieldsWinOverTextAndTextSetsTheRest) {
  TOutputOptions output;
  output.VideoCodec = "mpeg4";
  // The VideoCodec field overrides the text's "vcodec" line. Of the two "acodec" lines, only the
  // first is kept.
  output.ExtOptions = "vcodec=libx264\nacodec=mp2\nacodec=ac3\nAB=64000<CRLF>ar=22050\nqscale=4";
  OutputOptionPlan plan = ApplyOutputOptions(settings_, actions_, output);
  EXPECT_EQ(settings_.pending.video.codecName, "mpeg4");
  EXPECT_EQ(settings_.pending.audio.codecName, "mp2");  // the first text line wins
  EXPECT_EQ(settings_.codecOptions[AVMEDIA_TYPE_AUDIO].Get("ab"), "64000");
  EXPECT_EQ(settings_.pending.audioSampleRate, 22050);
  EXPECT_FLOAT_EQ(settings_.pending.videoQscale, 4);
  EXPECT_EQ(plan.defaults.at("def_vcodec"), "mpeg4");
  EXPECT_EQ(settings_.outputOptions.size(), 1u);
}

// Cropping subtracts from the pending size; for example, croptop 479 on 480 rows leaves 1 row. If
// the size were applied first, 240 would become 160 after the 40+40 crop, and the encoder would
// not get 320x240.
TEST_F(RecordOrderTest, CropComesBeforeTheFrameSizeSoTheEncoderGetsTheSize) {
  settings_.pending.frameWidth = 640;  // as the opened input left them
  settings_.pending.frameHeight = 480;
  TOutputOptions output;
  output.CropTop = 40;
  output.CropBottom = 40;
  output.CropLeft = 10;
  output.FrameSize = "320x240";
  ApplyOutputOptions(settings_, actions_, output);
  EXPECT_EQ(settings_.pending.cropTop, 40);
  EXPECT_EQ(settings_.pending.cropBottom, 40);
  EXPECT_EQ(settings_.pending.cropLeft, 10);
  EXPECT_EQ(settings_.pending.frameWidth, 320);
  EXPECT_EQ(settings_.pending.frameHeight, 240);
}

TEST_F(RecordOrderTest, ExtraStreamsTakeTheirLinesInTurnThenTheRecordField) {
  TOutputOptions output;
  output.AudioCodec = "aac";
  output.ExtOptions = "newaudio=\nacodec=mp2\nnewaudio=\nacodec=ac3\nnewaudio=";
  // ApplyOutputOptions only plans the "newaudio" lines and leaves the record's codec pending.
  OutputOptionPlan plan = ApplyOutputOptions(settings_, actions_, output);
  EXPECT_EQ(settings_.pending.audio.codecName, "aac");
  // Anything recorded so far is dropped, so only the streams that the plan adds are compared.
  actions_.streams.clear();
  // "newaudio" is refused unless at least one output exists.
  actions_.outputs = 1;  // the output opened
  ApplyOutputStreamOptions(settings_, actions_, plan);
  const std::vector<std::pair<AVMediaType, std::string>> expected = {
      {AVMEDIA_TYPE_AUDIO, "mp2"}, {AVMEDIA_TYPE_AUDIO, "ac3"}, {AVMEDIA_TYPE_AUDIO, "aac"}};
  EXPECT_EQ(actions_.streams, expected);
}

TEST_F(RecordOrderTest, AlwaysAssignedFieldsAndMetadata) {
  settings_.pending.audio.language = "eng";
  settings_.pending.audioSync = 5;
  TOutputOptions output;
  output.Metadata.TimeStamp = UnixToDateTime(1262304000);  // 2010-01-01 00:00:00 UTC
  output.Metadata.Year = 2009;
  output.Metadata.Title = "Clip";
  output.Metadata.RightsText = "(c)";
  output.RecordingTime = 5000000;
  output.Volume = 0;  // 0 is applied: silence
  ApplyOutputOptions(settings_, actions_, output);
  EXPECT_EQ(settings_.pending.audio.language, "");  // "alang" is always assigned
  EXPECT_EQ(settings_.pending.audioSync, 0);
  EXPECT_EQ(settings_.pending.audioVolume, 0);
  EXPECT_EQ(settings_.pending.recordingTime, 5000000);
  EXPECT_EQ(settings_.pending.recTimestamp, 1262304000);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"year", "2009"}, {"title", "Clip"}, {"copyright", "(c)"}};
  EXPECT_EQ(settings_.pending.metadata, expected);
}

// Disc targets on inputs of both norms.
TEST_F(RecordOrderTest, DvdTargetFollowsTheInputsFrameRate) {
  // At 25 fps the target is PAL with 576 rows, and at 30000/1001 it is NTSC with 480 rows. An
  // input at 24000/1001 is also treated as NTSC and gets the 30000/1001 rate.
  const struct {
    AVRational inputRate;
    int height;
    AVRational rate;
  } cases[] = {{{25, 1}, 576, {25, 1}}, {{30000, 1001}, 480, {30000, 1001}}, {{24000, 1001}, 480, {30000, 1001}}};
  for (const auto& c : cases) {
    TaskSettings settings;
    test::RecordingActions actions(settings);
    actions.inputs = 1;
    actions.inputRates = {c.inputRate};
    TOutputOptions output;
    output.TargetType = 3;
    ApplyOutputOptions(settings, actions, output);
    EXPECT_EQ(settings.pending.frameWidth, 720);
    EXPECT_EQ(settings.pending.frameHeight, c.height) << c.inputRate.num;
    EXPECT_EQ(av_cmp_q(settings.pending.frameRate, c.rate), 0) << c.inputRate.num;
    EXPECT_EQ(settings.pending.video.codecName, "mpeg2video");
    EXPECT_EQ(settings.pending.audio.codecName, "ac3");
    EXPECT_EQ(settings.pending.audioSampleRate, 48000);
    EXPECT_EQ(settings.pending.fileFormat, "dvd");
    EXPECT_DOUBLE_EQ(settings.pending.frameAspectRatio, 16.0 / 9.0);
    EXPECT_EQ(settings.formatOptions.Get("muxrate"), "10080000");
  }
}

TEST_F(RecordOrderTest, TargetNormsFromOptionsAndDefaults) {
  test::LogCapture log;
  // "pal-vcd" gives 288 rows, a GOP of 15 and a 0.44 preload. No aspect ratio is given, so 4:3 is
  // assumed and logged.
  SetOption(settings_, actions_, "target", "pal-vcd");
  EXPECT_EQ(settings_.pending.frameHeight, 288);
  EXPECT_EQ(settings_.codecOptions[AVMEDIA_TYPE_VIDEO].Get("g"), "15");
  EXPECT_FLOAT_EQ(settings_.pending.muxPreload, 0.44f);
  EXPECT_TRUE(log.Has(llInfo, "Assuming 4:3 for aspect ratio"));

  // nothing to go by: the default norm word decides, and the guess is logged
  TaskSettings settings;
  test::RecordingActions actions(settings);
  TOutputOptions output;
  output.TargetType = 2;
  output.DefaultNorm = 2;
  // There are no inputs and no pending rate, so DefaultNorm decides; here it yields 480 rows.
  ApplyOutputOptions(settings, actions, output);
  EXPECT_EQ(settings.pending.frameHeight, 480);
  EXPECT_TRUE(log.Has(llVerbose, "Assuming NTSC for target."));

  // a pending rate decides before the inputs
  TaskSettings pal;
  test::RecordingActions palActions(pal);
  palActions.inputRates = {{30000, 1001}};
  // The input is at the NTSC rate, but the pending 25 fps makes "dv" choose the 576-row norm.
  SetOption(pal, palActions, "r", "25");
  SetOption(pal, palActions, "target", "dv");
  EXPECT_EQ(pal.pending.frameHeight, 576);
  EXPECT_EQ(pal.pending.pixelFormat, AV_PIX_FMT_YUV420P);
}

}  // namespace
}  // namespace quadrel
