// quadrel-cli settings: a format's stored options, changed by the settings
// dialog's rules and messages, and read by the next conversion.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "BatchFixture.h"
#include "app/IniFile.h"
#include "cli/Commands.h"

namespace quadrel {
namespace {

using testing::HasSubstr;

// Fixture for the settings command; it runs the command in-process against the BatchTest
// environment, which supplies Global(), messages_, out_ and OutDir().
class SettingsCommand : public test::BatchTest {
 protected:
  // Fresh string streams catch each run's output, so a test can check the printed table in out
  // apart from the error words in err.
  test::CliRun Settings(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = cli::RunSettingsCommand(args, out, err);
    return {status, out.str(), err.str()};
  }
  // Reads formatInfo203 straight from the settings file, not through the command; an absent key
  // gives "?", so a missing value cannot pass for any expected text.
  std::string Stored(const char* key) { return TIniFile(Global().SettingsFile()).ReadString("formatInfo203", key, "?"); }
};

// A code with no KEY=VALUE pairs prints each option as a padded name and its value; code 304 still
// lists VideoSize but marks it as not applying.
TEST_F(SettingsCommand, ShowsTheStoredOptionsWithTheirChoices) {
  const test::CliRun run = Settings({"203"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("H.264/MPEG-4 AVC Video (*.mp4)"));
  EXPECT_THAT(run.out, HasSubstr("VideoBitRate  1000"));
  EXPECT_THAT(run.out, HasSubstr("Zoom          Full screen"));
  EXPECT_THAT(Settings({"304"}).out, HasSubstr("VideoSize     (does not apply)"));
}

// Every status-2 case expects the shipped 1000 to remain. The two-pair case shows that one bad
// pair keeps even the valid VideoBitRate=2000 from being stored. An odd size such as 641x361 is
// still accepted, but is stored rounded down to 640x360 with the dialog's message.
TEST_F(SettingsCommand, ValuesPassTheDialogsRulesBeforeTheyAreStored) {
  const struct {
    std::vector<std::string> args;
    int status;
    const char* key;      // checked in formatInfo203 afterwards
    const char* stored;
    const char* message;  // the dialog's message, or the command's own words
  } cases[] = {
      {{"203", "VideoBitRate=1500"}, 0, "paraVideoBitRate", "1500", ""},
      {{"203", "VideoBitRate=1234"}, 0, "paraVideoBitRate", "1234", ""},  // typed, as the dialog allows
      {{"203", "VideoSize=641x361"}, 0, "paraVideoSize", "640x360", "Frame Size must be a multiple of 2."},
      {{"203", "zoom=lbox"}, 0, "paraZoom", "lbox", ""},
      {{"203", "VideoBitRate=fast"}, 2, "paraVideoBitRate", "1000", "Please enter numerical."},
      {{"203", "AudioEncoder=mp3"}, 2, "paraAudioEncoder", "aac", "not taken for AudioEncoder"},
      {{"203", "Speed=9"}, 2, "paraVideoBitRate", "1000", "KEY=VALUE"},
      {{"203", "VideoBitRate=2000", "VideoBitRate=x"}, 2, "paraVideoBitRate", "1000", "nothing was stored"},
      {{"304", "VideoSize=320x240"}, 2, "paraVideoBitRate", "1000", "does not apply"},
      {{"999"}, 2, "paraVideoBitRate", "1000", "unknown format code 999"},
  };
  for (const auto& c : cases) {
    // The printed argument list is attached to each failure so the failing case can be told apart.
    const std::string what = testing::PrintToString(c.args);
    const test::CliRun run = Settings(c.args);
    EXPECT_EQ(run.status, c.status) << what << run.err;
    EXPECT_EQ(Stored(c.key), c.stored) << what;
    // The expected words may come from err or from a dialog message, so both are joined before
    // searching; an empty expected message matches any run.
    std::string said = run.err;
    for (const auto& m : messages_.Shown()) said += m.text;
    EXPECT_THAT(said, HasSubstr(c.message)) << what;
    // Clearing before and after the restore means each case sees only its own messages, not the
    // restore's.
    messages_.Clear();
    // Puts back every key the cases change, so each case starts from the same stored values; the
    // restore's own result is not checked.
    Settings({"203", "VideoBitRate=1000", "VideoSize=as source", "Zoom=full"});  // back to the shipped values
    messages_.Clear();
  }
}

// A stored frame size reaches the encoder: after 160x120 is stored for 203, a one-second clip
// converts to s_(new).mp4 with exactly that probed size.
TEST_F(SettingsCommand, TheNextConversionUsesWhatWasStored) {
  ASSERT_EQ(Settings({"203", "VideoSize=160x120"}).status, 0);
  const test::CliRun run = test::Convert({"--format", "203", "--out", OutDir(), "--quiet", test::ShortClip("s.avi", 1)});
  ASSERT_EQ(run.status, 0) << run.err;
  const test::OutputFacts facts = test::ProbeOutput(out_.File("s_(new).mp4"));
  EXPECT_EQ(facts.width, 160);
  EXPECT_EQ(facts.height, 120);
}

}  // namespace
}  // namespace quadrel
