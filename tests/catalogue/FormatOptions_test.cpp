/*
 * Tests the options model behind the format settings dialog, using a three-section profile file.
 * Load fills each control's items from the profile, selects the position stored in the settings
 * and derives each enable flag from the encoder lists. Key filtering, leave checks, and the
 * translation of display names into stored engine values follow. Store writes these values into
 * the format's section. Messages and beeps go to a test double that records their text and
 * caption.
 */
#include "catalogue/FormatOptions.h"

#include <gtest/gtest.h>

#include <fstream>

#include "catalogue/FormatCatalogue.h"
#include "catalogue/OptionVocabulary.h"
#include "common/MessagesDouble.h"
#include "common/TestMedia.h"

namespace quadrel {
namespace {

using C = TOptionControl;
using namespace format_key;

// Three small profiles: a video format with H.264 tuning values, an audio-only
// format, and one whose audio bit rates do not apply.
const char* const kProfiles = R"([formatInfo203]
VideoSize=as source,320x240,640x480
VideoBitRate=as source,800,1500
FrameRate=as source,25,29.97
VideoEncoder=h264,mpeg-4
AudioBitRate=96,128
SampleRate=44100,48000
AudioEncoder=aac,gsm,mp3
Channel=as source,mono 1 channel,stereo 2 channels
Volume=50%,100%,110%,150%
iVideoSize=2
iVideoBitRate=1
iFrameRate=1
iAudioBitRate=1
iSampleRate=1
iChannel=2
iVolume=1
paraBitExact=TRUE
paraMaxBitrate=0
paraLevel=30
paraGop=
paraCoder=0
[formatInfo300]
VideoSize=null
VideoEncoder=null
AudioEncoder=mp3
AudioBitRate=128
SampleRate=44100
Channel=stereo 2 channels
Volume=100%
[formatInfo304]
VideoEncoder=
AudioEncoder=pcm_s16
AudioBitRate=
Volume=100%,x%
iVolume=1
)";

// Members are built in declaration order before the constructor body writes kProfiles, and
// settings.ini starts absent, so every stored choice begins unset.
class FormatOptions : public ::testing::Test {
 protected:
  FormatOptions() { std::ofstream(dir.File("format.ini")) << kProfiles; }
  test::ScratchDir dir;
  test::MessagesDouble messages;
  SettingsStore settings{dir.File("settings.ini")};
  FormatProfileStore profiles{dir.File("format.ini")};
  TFormatOptions options{settings, profiles};

  std::string Stored(int code, const char* key) {
    return settings.Ini().ReadString(FormatSection(code), key, "<none>");
  }
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (const auto& m : messages.Shown()) texts.push_back(m.text);
    return texts;
  }
};

// With nothing stored, Load selects position 0. Default takes the profile's i-keys: iVideoSize=2
// picks "640x480", iChannel=2 "stereo 2 channels" and iVolume=1 "100%".
TEST_F(FormatOptions, LoadFillsTheListsAndSelectsStoredPositions) {
  options.Load(203);
  EXPECT_EQ(options.Control(C::FrameSize).items.size(), 3u);
  EXPECT_EQ(options.Control(C::FrameSize).text, "as source");  // no stored choice: position 0
  EXPECT_EQ(options.Control(C::Zoom).text, "Full screen");
  EXPECT_EQ(options.Control(C::Volume).text, "50%");
  for (int i = 0; i < kOptionControlCount; ++i) EXPECT_TRUE(options.Control(static_cast<C>(i)).enabled) << i;

  options.Default(203);
  EXPECT_EQ(options.Control(C::FrameSize).text, "640x480");
  EXPECT_EQ(options.Control(C::Channel).text, "stereo 2 channels");
  EXPECT_EQ(options.Control(C::Volume).text, "100%");
  EXPECT_EQ(Stored(203, kIVideoSize), "<none>");  // Default writes nothing

  // The lowercase key "parazoom" is still read. iVideoBitRate -1 with no paraVideoBitRate falls
  // back to the profile's position 1, "800".
  settings.Ini().WriteValues(FormatSection(203), {{"iVideoSize", "7"}, {"parazoom", "pan"}, {"iFrameRate", "-1"},
                                                  {"paraFrameRate", "29.97"}, {"iVideoBitRate", "-1"}});
  options.Load(203);
  EXPECT_EQ(options.Control(C::FrameSize).itemIndex, -1);  // beyond the list
  EXPECT_EQ(options.Control(C::FrameSize).text, "");
  EXPECT_EQ(options.Control(C::FrameRate).itemIndex, 2);  // the item bearing the stored text
  EXPECT_EQ(options.Control(C::VideoBitRate).text, "800");  // typed value never stored: the default text
  EXPECT_EQ(options.Control(C::Zoom).text, "Pan and Scan");
}

// In 300, VideoSize and VideoEncoder are "null", so the five video controls are disabled and
// greyed while audio stays enabled.
TEST_F(FormatOptions, EnableRulesFollowTheEncoderLists) {
  options.Load(300);
  for (C c : {C::FrameSize, C::VideoEncoder, C::VideoBitRate, C::FrameRate, C::Zoom}) {
    EXPECT_FALSE(options.Control(c).enabled);
    EXPECT_TRUE(options.Control(c).greyed);
  }
  EXPECT_TRUE(options.Control(C::AudioBitRate).enabled);

  options.Load(304);  // an empty encoder list means "null" too; so does an empty audio bit-rate list
  EXPECT_FALSE(options.Control(C::VideoEncoder).enabled);
  EXPECT_TRUE(options.Control(C::AudioEncoder).enabled);
  EXPECT_TRUE(options.Control(C::SampleRate).enabled);  // enabled, but its list is empty
  EXPECT_TRUE(options.Control(C::SampleRate).items.empty());
  EXPECT_FALSE(options.Control(C::AudioBitRate).enabled);
  EXPECT_TRUE(options.Control(C::AudioBitRate).greyed);

  // Without a profile section, every control is disabled.
  options.Load(999);  // no section at all
  for (int i = 0; i < kOptionControlCount; ++i) EXPECT_FALSE(options.Control(static_cast<C>(i)).enabled) << i;
}

// FrameSize takes any first key, so text such as "as source" can begin. After that it takes
// digits, one lowercase 'x' and backspace. The numeric controls answer a letter or '.' with
// NumericalMessage rather than a plain beep.
TEST_F(FormatOptions, KeyFilters) {
  struct Case {
    C control;
    const char* text;
    char key;
    TKeyVerdict verdict;
  };
  const Case cases[] = {
      {C::FrameSize, "", 'q', TKeyVerdict::Accept},       {C::FrameSize, "q", 'q', TKeyVerdict::Beep},
      {C::FrameSize, "640", 'x', TKeyVerdict::Accept},    {C::FrameSize, "640x", 'x', TKeyVerdict::Beep},
      {C::FrameSize, "640x4", '8', TKeyVerdict::Accept},  {C::FrameSize, "640", '\b', TKeyVerdict::Accept},
      {C::FrameSize, "640", 'X', TKeyVerdict::Beep},      {C::VideoBitRate, "8", '0', TKeyVerdict::Accept},
      {C::VideoBitRate, "", 'k', TKeyVerdict::NumericalMessage},
      {C::SampleRate, "44", '.', TKeyVerdict::NumericalMessage},
      {C::AudioBitRate, "1", '\b', TKeyVerdict::Accept},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TFormatOptions::FilterKey(c.control, c.text, c.key), c.verdict) << c.text << " + " << c.key;
  }

  // TypeKey applies the verdict: an accepted key is appended to the text, a refused one beeps. The
  // numerical message counts a beep as well, which makes two for 'b' and 'k'.
  options.Load(203);
  options.SetText(C::FrameSize, "");
  EXPECT_TRUE(options.TypeKey(C::FrameSize, 'a'));
  EXPECT_FALSE(options.TypeKey(C::FrameSize, 'b'));
  EXPECT_EQ(options.Control(C::FrameSize).text, "a");
  EXPECT_FALSE(options.TypeKey(C::VideoBitRate, 'k'));
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Please enter numerical."}));
  EXPECT_EQ(messages.Shown()[0].caption, "Varnel Corvexa");
  EXPECT_EQ(messages.Beeps(), 2);
}

// A refused value is replaced by position 1 of its list: 320x240, 800, 48000 or 128. An odd size
// is rounded down to even and a zero one raised to 2. A decimal audio bit rate passes, but a
// decimal sample rate does not.
TEST_F(FormatOptions, LeaveChecksRefuseOrCorrectTypedValues) {
  struct Case {
    C control;
    const char* typed;
    bool accepted;
    const char* textAfter;
    const char* message;  // "" when none
  };
  const Case cases[] = {
      {C::FrameSize, "640x480", true, "640x480", ""},
      {C::FrameSize, "As Source", true, "As Source", ""},
      {C::FrameSize, "721x480", true, "720x480", "Frame Size must be a multiple of 2.\nThe correct value:720x480"},
      {C::FrameSize, "0x0", true, "2x2", "Frame Size must be a multiple of 2.\nThe correct value:2x2"},
      {C::FrameSize, "1x1x3", false, "320x240", "Frame Size is not a valid value!"},
      {C::FrameSize, "a", false, "320x240", "Frame Size is not a valid value!"},
      {C::FrameSize, "640x", false, "320x240", "Frame Size is not a valid value!"},
      {C::FrameSize, "-4x4", false, "320x240", "Frame Size is not a valid value!"},
      {C::VideoBitRate, "900", true, "900", ""},
      {C::VideoBitRate, "as source", true, "as source", ""},
      {C::VideoBitRate, "9k", false, "800", "Video BitRate is not a valid value!"},
      {C::SampleRate, "44.1", false, "48000", "Audio SampleRate is not a valid value!"},
      {C::AudioBitRate, "112.5", true, "112.5", ""},
      {C::AudioBitRate, "", false, "128", "Audio BitRate is not a valid value!"},
      // what the option builder could not read is refused here too
      {C::AudioBitRate, "nan", false, "128", "Audio BitRate is not a valid value!"},
      {C::AudioBitRate, "inf", false, "128", "Audio BitRate is not a valid value!"},
      {C::AudioBitRate, "1e3", false, "128", "Audio BitRate is not a valid value!"},
      {C::AudioBitRate, "0x10", false, "128", "Audio BitRate is not a valid value!"},
      {C::VideoBitRate, "0x10", false, "800", "Video BitRate is not a valid value!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Reloading for each case makes the text after a refusal come from a fresh Load, not from the
    // case before.
    options.Load(203);
    messages.Clear();
    options.SetText(c.control, c.typed);
    EXPECT_EQ(options.LeaveCheck(c.control), c.accepted);
    EXPECT_EQ(options.Control(c.control).text, c.textAfter);
    if (*c.message) {
      ASSERT_EQ(messages.Shown().size(), 1u);
      EXPECT_EQ(messages.Shown()[0].text, c.message);
      // Only the even-size correction uses the "Input Error!" caption; every other message uses
      // the application's caption.
      const bool evenSize = std::string(c.message).rfind("Frame Size must", 0) == 0;
      EXPECT_EQ(messages.Shown()[0].caption, evenSize ? "Input Error!" : "Varnel Corvexa");
    } else {
      EXPECT_TRUE(messages.Shown().empty());
    }
  }
}

// A typed size is stored as index -1 plus its text. Volume position 3 (150%) becomes gain 384, and
// h264 becomes libx264. paraCoder's 0 is copied, while paraMaxBitrate's 0 is not.
TEST_F(FormatOptions, StoreTranslatesDisplayNamesAndCopiesTheTuningValues) {
  options.Load(203);
  options.Default(203);
  options.SetText(C::FrameSize, "400x300");
  options.Select(C::Volume, 3);  // 150%
  options.Select(C::Zoom, 1);
  options.Store(203);
  EXPECT_EQ(Stored(203, kIVideoSize), "-1");
  EXPECT_EQ(Stored(203, kParaVideoSize), "400x300");
  EXPECT_EQ(Stored(203, kIVolume), "3");
  EXPECT_EQ(Stored(203, kParaVolume), "384");
  EXPECT_EQ(Stored(203, kParaZoom), "lbox");
  EXPECT_EQ(Stored(203, kParaVideoEncoder), "libx264");
  EXPECT_EQ(Stored(203, kParaBitExact), "TRUE");
  EXPECT_EQ(Stored(203, kParaLevel), "30");
  EXPECT_EQ(Stored(203, kParaCoder), "0");
  EXPECT_EQ(Stored(203, kParaMaxBitrate), "<none>");  // 0 is not copied
  EXPECT_EQ(Stored(203, kParaGop), "<none>");          // empty is skipped
  EXPECT_EQ(Stored(203, kParaChannel), "2");
  EXPECT_EQ(Stored(203, kParaAudioEncoder), "aac");

  // the typed size comes back as typed text
  options.Load(203);
  EXPECT_EQ(options.Control(C::FrameSize).text, "400x300");
  EXPECT_EQ(options.Control(C::FrameSize).itemIndex, -1);
  // ...but not when another entry is chosen inside the dialog and back
  options.Reload(203);
  EXPECT_EQ(options.Control(C::FrameSize).text, "");
  EXPECT_EQ(options.Control(C::Zoom).text, "Letterbox");
}

// gsm stores 8000 and one channel whatever was selected. 110% has no gain, so paraVolume is not
// written.
TEST_F(FormatOptions, GsmForcesItsSampleRateAndChannelAndUnknownVolumesWriteNothing) {
  options.Load(203);
  options.Select(C::AudioEncoder, 1);  // gsm
  options.Select(C::Channel, 2);
  options.Select(C::SampleRate, 1);
  options.Select(C::Volume, 2);  // 110%
  options.Store(203);
  EXPECT_EQ(Stored(203, kParaAudioEncoder), "libgsm");
  EXPECT_EQ(Stored(203, kParaSampleRate), "8000");
  EXPECT_EQ(Stored(203, kParaChannel), "1");
  EXPECT_EQ(Stored(203, kParaVolume), "<none>");
}

// Store writes keys in order, and a throw on "x%" leaves paraZoom written but paraAudioEncoder
// missing. paraChannel is absent because 304 has no Channel list.
TEST_F(FormatOptions, ANonNumericVolumeStopsTheStoreAfterTheKeysBeforeIt) {
  options.Load(304);
  options.Select(C::Volume, 1);  // "x%"
  EXPECT_THROW(options.Store(304), std::invalid_argument);
  EXPECT_EQ(Stored(304, kParaChannel), "<none>");  // the list is empty: nothing to write
  EXPECT_EQ(Stored(304, kParaZoom), "full");       // written before the volume
  EXPECT_EQ(Stored(304, kParaAudioEncoder), "<none>");

  options.Load(300);  // a format without a volume item stores the rest
  options.Store(300);
  EXPECT_EQ(Stored(300, kParaAudioEncoder), "libmp3lame");
}

// Lookups match exactly: "pcm_mulaw " maps only with its trailing blank, and the channel names are
// case-sensitive. Each gain is percent × 256 / 100, e.g. 25% → 64 and 400% → 1024. A percentage
// missing from the table gives no value, and text that is no number throws.
TEST(OptionVocabulary, DisplayNamesToEngineNames) {
  EXPECT_EQ(VideoEncoderValue("MPEG-4"), "mpeg4");
  EXPECT_EQ(VideoEncoderValue("Xvid"), "libxvid");
  EXPECT_EQ(VideoEncoderValue("WMV2"), "wmv2");
  EXPECT_FALSE(VideoEncoderValue("vp9").has_value());
  EXPECT_EQ(AudioEncoderValue("AC-3"), "ac3");
  EXPECT_EQ(AudioEncoderValue("pcm_mulaw "), "pcm_mulaw");
  EXPECT_FALSE(AudioEncoderValue("pcm_mulaw").has_value());
  EXPECT_EQ(AudioEncoderValue("WMA2"), "wmav2");
  EXPECT_EQ(ChannelValue("mono 1 channel"), "1");
  EXPECT_FALSE(ChannelValue("Mono 1 channel").has_value());
  const char* const percents[] = {"25%", "50%", "75%", "100%", "125%", "150%", "175%", "200%", "250%", "300%", "350%", "400%"};
  const char* const gains[] = {"64", "128", "192", "256", "320", "384", "448", "512", "640", "768", "896", "1024"};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(VolumeValue(percents[i]), gains[i]);
  EXPECT_FALSE(VolumeValue("110%").has_value());
  EXPECT_THROW(VolumeValue("loud"), std::invalid_argument);
}

}  // namespace
}  // namespace quadrel
