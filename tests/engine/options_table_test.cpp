/*
 * Tests SetOption one name and value at a time. The cases cover refused values with the exact
 * FFmpegException text for each, accepted boundary values, and values stored in the pending
 * settings or in the stream and metadata maps. They also cover new streams, the log level, logged
 * warnings, and the generic option sets. Failure turns a throw into its message, so a whole table
 * of cases can be checked in one loop.
 */
#include <gtest/gtest.h>

#include "engine/FFmpegException.h"
#include "engine/OptionTable.h"
#include "options_recording_actions.h"

namespace quadrel {
namespace {

class OptionTableTest : public ::testing::Test {
 protected:
  void Set(const std::string& name, const std::string& value) { SetOption(settings_, actions_, name, value); }
  // Failure returns "(accepted)" when nothing throws, so a wrongly accepted value shows up as a
  // mismatch naming its case instead of stopping the loop. Only FFmpegException is caught, so any
  // other exception fails the test.
  std::string Failure(const std::string& name, const std::string& value) {
    try {
      Set(name, value);
    } catch (const FFmpegException& e) {
      return e.what();
    }
    return "(accepted)";
  }

  TaskSettings settings_;
  test::RecordingActions actions_{settings_};
};

TEST_F(OptionTableTest, RejectedValuesRaiseTheirMessages) {
  // The crop cases need a known size: croptop 480 and cropleft 640 would leave no rows or no
  // columns.
  settings_.pending.frameWidth = 640;
  settings_.pending.frameHeight = 480;
  // For qscale, 0 and 255.5 lie outside (0, 255]. An itsscale index of 20 is one past the highest
  // allowed index, and a streamid value without a colon lacks its index.
  const struct {
    const char* name;
    const char* value;
    const char* message;
  } cases[] = {
      {"threads", "2", "TODO: option - threads"},
      {"threads", "", "TODO: option - threads"},
      {"padtop", "8", "Please use vfilters=pad"},
      {"padcolor", "000000", "Please use vfilters=pad"},
      {"qscale", "0", "qscale must be > 0.0 and <= 255"},
      {"qscale", "255.5", "qscale must be > 0.0 and <= 255"},
      {"croptop", "480",
       "Vertical crop dimensions are outside the range of the original image.\nRemember to crop first and scale second."},
      {"cropleft", "640",
       "Horizontal crop dimensions are outside the range of the original image.\nRemember to crop first and scale "
       "second."},
      {"itsscale", "20:1.5", "stream index over MAX_STREAMS(20)"},
      {"metadata", "title", "Missing ="},
      {"pass", "3", "pass number can be only 1 or 2"},
      {"r", "fast", "Incorrect frame rate"},
      {"s", "wide", "Incorrect frame size"},
      {"aspect", "0:1", "Incorrect aspect ratio specification."},
      {"aspect", "none", "Incorrect aspect ratio specification."},
      {"pix_fmt", "rgb99", "Unknown pixel format requested: rgb99"},
      {"vtag", "XVID1", "video tag parameter must be 4 chars"},
      {"atag", "ab", "audio tag parameter must be 4 chars"},
      {"stag", "", "subtitle tag parameter must be 4 chars"},
      {"streamid", "3", "Invalid value \"3\" for option \"streamid\", required syntax is \"index:value\""},
      {"vbsf", "no_such_filter=x", "Unknown bitstream filter no_such_filter"},
      {"t", "soon", "Invalid duration specification for t: soon"},
      {"ss", "1:xx", "Invalid duration specification for ss: 1:xx"},
      {"timestamp", "yesterday", "Invalid date specification for timestamp: yesterday"},
      {"newaudio", "", "At least one output file must be specified"},
      {"intra_matrix", "1,2,3", "Syntax error in matrix \"1,2,3\" at coeff 2"},
      {"target", "bluray", "Unknown target type"},
      {"vhook", "/nonexistent/hook.so", "Failed to add video hook function: /nonexistent/hook.so"},
      {"vframes", "many", "Expected number for vframes but found: many"},
  };
  // Each case runs on the same settings, so the refused values must leave the settings unchanged
  // for the cases after them.
  for (const auto& c : cases) EXPECT_EQ(Failure(c.name, c.value), c.message) << c.name << "=" << c.value;
}

TEST_F(OptionTableTest, BoundaryValuesThatAreAccepted) {
  settings_.pending.frameHeight = 480;
  settings_.pending.frameWidth = 640;
  // A zero crop leaves both the crop and the height unchanged.
  Set("croptop", "0");  // ignored
  EXPECT_EQ(settings_.pending.cropTop, 0);
  EXPECT_EQ(settings_.pending.frameHeight, 480);
  Set("croptop", "479");
  EXPECT_EQ(settings_.pending.cropTop, 479);
  // 480 - 479 = 1: the largest accepted crop leaves a single row.
  EXPECT_EQ(settings_.pending.frameHeight, 1);
  Set("qscale", "255");
  EXPECT_FLOAT_EQ(settings_.pending.videoQscale, 255);
  // 19 is the highest stream index that itsscale accepts.
  Set("itsscale", "19:0.5");
  EXPECT_DOUBLE_EQ(settings_.pending.inputTsScale[19], 0.5);
  Set("ar", "0");  // ignored
  Set("ac", "-1");  // ignored
  // The ignored values leave the pending defaults of 44100 Hz and 2 channels in place.
  EXPECT_EQ(settings_.pending.audioSampleRate, 44100);
  EXPECT_EQ(settings_.pending.audioChannels, 2);
}

TEST_F(OptionTableTest, StoredValuesLandInThePendingSettings) {
  // "0.1:0.2" maps file 0 stream 1, synced to stream 0.2. "1.3" has no sync part, so it syncs to
  // itself.
  Set("map", "0.1:0.2");
  Set("map", "1.3");
  ASSERT_EQ(settings_.streamMaps.size(), 2u);
  EXPECT_EQ(settings_.streamMaps[0].streamIndex, 1);
  EXPECT_EQ(settings_.streamMaps[0].syncStreamIndex, 2);
  EXPECT_EQ(settings_.streamMaps[1].fileIndex, 1);
  EXPECT_EQ(settings_.streamMaps[1].syncFileIndex, 1);  // no sync part: the same stream
  EXPECT_EQ(settings_.streamMaps[1].syncStreamIndex, 3);
  Set("map_meta_data", "0:1");
  EXPECT_EQ(settings_.metadataMaps.at(0).inFile, 1);
  // Only the first '=' splits, so the value keeps "a=b".
  Set("metadata", "title=a=b");
  EXPECT_EQ(settings_.pending.metadata.at(0), std::make_pair(std::string("title"), std::string("a=b")));
  Set("t", "00:01:02.5");
  // 00:01:02.5 is 62.5 s, which is 62500000 microseconds; likewise 3.25 s becomes 3250000.
  EXPECT_EQ(settings_.pending.recordingTime, 62500000);
  Set("ss", "3.25");
  EXPECT_EQ(settings_.pending.startTime, 3250000);
  Set("vtag", "XVID");
  EXPECT_EQ(settings_.pending.video.codecTag, MKTAG('X', 'V', 'I', 'D'));
  Set("acodec", "copy");
  EXPECT_TRUE(settings_.pending.audio.streamCopy);
  Set("vcodec", "mpeg4");
  EXPECT_EQ(settings_.pending.video.codecName, "mpeg4");
  Set("f", "pgmyuv");
  // "pgmyuv" is stored as the image2 format plus a flag.
  EXPECT_EQ(settings_.pending.fileFormat, "image2");
  EXPECT_TRUE(settings_.pending.pgmyuvInput);
  Set("r", "ntsc");
  EXPECT_EQ(av_cmp_q(settings_.pending.frameRate, AVRational{30000, 1001}), 0);
  Set("s", "vga");
  EXPECT_EQ(settings_.pending.frameWidth, 640);
  Set("aspect", "16:9");
  EXPECT_DOUBLE_EQ(settings_.pending.frameAspectRatio, 16.0 / 9.0);
  Set("streamid", "1:300");
  EXPECT_EQ(settings_.pending.streamIds.at(0), std::make_pair(1, 300));
  Set("vbsf", "h264_mp4toannexb");
  // The value has an empty filter name, so it is ignored and the list keeps one entry.
  Set("vbsf", "=ignored");
  EXPECT_EQ(settings_.pending.video.bitstreamFilters, std::vector<std::string>{"h264_mp4toannexb"});
  // Entries are separated by '/' and hold three comma-separated numbers each; the second entry's
  // third number is q = -50.
  Set("rc_override", "0,100,2/200,300,-50");
  EXPECT_EQ(settings_.pending.rateOverrides.size(), 2u);
  EXPECT_EQ(settings_.pending.rateOverrides[1].q, -50);
  // An unknown name neither throws nor stores anything.
  Set("no_such_option", "1");  // silently ignored
}

TEST_F(OptionTableTest, NewStreamsGoToTheLastOutputAndConsumeTheirKind) {
  actions_.outputs = 1;
  Set("acodec", "mp2");
  Set("alang", "deu");
  // The stream goes to the last output and takes the pending codec. Then the pending codec and
  // language are cleared.
  Set("newaudio", "");
  ASSERT_EQ(actions_.streams.size(), 1u);
  EXPECT_EQ(actions_.streams[0], std::make_pair(AVMEDIA_TYPE_AUDIO, std::string("mp2")));
  EXPECT_EQ(settings_.pending.audio.codecName, "");
  EXPECT_EQ(settings_.pending.audio.language, "");
}

TEST_F(OptionTableTest, LoglevelTakesNamesAndNumbers) {
  // Level names ignore case, and 40 maps to verbose.
  Set("loglevel", "Warning");
  EXPECT_EQ(TFFLogger::Instance().LogLevel(), llWarning);
  Set("loglevel", "40");
  EXPECT_EQ(TFFLogger::Instance().LogLevel(), llVerbose);
  // The logger is a single instance shared by every test, so its level is put back here.
  TFFLogger::Instance().SetLogLevel(llInfo);
}

TEST_F(OptionTableTest, CropAndBitRateWarningsAreLogged) {
  test::LogCapture log;
  settings_.pending.frameHeight = 480;
  Set("cropbottom", "8");
  EXPECT_TRUE(log.Has(llWarning, "CropBottom is deprecated in favor of the crop avfilter"));
  // A value of 800 is far too low for bits per second, so it is only warned about, not refused.
  Set("b", "800");  // kbits by mistake
  EXPECT_TRUE(log.Has(llWarning, "WARNING: The bitrate parameter is set too low. It takes bits/s as argument, not kbits/s"));
  Set("timelimit", "10");
  EXPECT_TRUE(log.Has(llWarning, "Warning: -timelimit not implemented on Windows"));
  // "y" is accepted and only logged.
  Set("y", "");
  EXPECT_TRUE(log.Has(llInfo, "Do nothing: option - y"));
}

TEST_F(OptionTableTest, GenericOptionsFillTheirSets) {
  test::LogCapture log;
  Set("g", "12");
  EXPECT_EQ(settings_.codecOptions[AVMEDIA_TYPE_VIDEO].Get("g"), "12");
  // "vb" is stored in the video set under "b", and the audio set stays without it.
  Set("vb", "500000");  // "b" of the video set
  EXPECT_EQ(settings_.codecOptions[AVMEDIA_TYPE_VIDEO].Get("b"), "500000");
  EXPECT_FALSE(settings_.codecOptions[AVMEDIA_TYPE_AUDIO].Has("b"));  // the sound's rate is "ab"
  // "maxrate" is a video-only option here, so the audio set never receives it.
  Set("maxrate", "9000000");
  EXPECT_FALSE(settings_.codecOptions[AVMEDIA_TYPE_AUDIO].Has("maxrate"));
  // "abt" is stored in the audio set under "bt".
  Set("abt", "32000");  // "bt" of the sound
  EXPECT_EQ(settings_.codecOptions[AVMEDIA_TYPE_AUDIO].Get("bt"), "32000");
  Set("ab", "128000");
  EXPECT_EQ(settings_.codecOptions[AVMEDIA_TYPE_AUDIO].Get("ab"), "128000");
  Set("packetsize", "2324");
  EXPECT_EQ(settings_.formatOptions.Get("packetsize"), "2324");
  // An option known only to a muxer still lands in formatOptions.
  Set("muxrate", "1411200");  // a muxer's own option
  EXPECT_EQ(settings_.formatOptions.Get("muxrate"), "1411200");
  Set("sws_flags", "bilinear");
  EXPECT_EQ(settings_.scalerOptions.Get("sws_flags"), "bilinear");
  // The rejected value is logged at error level and not stored.
  Set("flags", "+bogus");  // a known name with a rejected value: logged, not raised
  EXPECT_FALSE(settings_.codecOptions[AVMEDIA_TYPE_VIDEO].Has("flags"));
  EXPECT_TRUE(log.Has(llError, "Invalid value \"+bogus\" for option \"flags\""));
  // "debug" raises the logger to llDebug, and the LogCapture destructor resets the level when the
  // test ends.
  Set("debug", "1");
  EXPECT_EQ(TFFLogger::Instance().LogLevel(), llDebug);
}

}  // namespace
}  // namespace quadrel
