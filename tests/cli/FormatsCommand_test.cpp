// quadrel-cli formats and the dispatcher's usage rules.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "cli/Command.h"
#include "cli/Commands.h"

namespace quadrel::cli {
namespace {

TEST(FormatsCommand, PrintsTheTwentyEntriesInCatalogueOrder) {
  std::ostringstream out, err;
  // Each line is the code, a tab, the group name, a tab and the entry text, in catalogue order;
  // nothing goes to the error stream.
  EXPECT_EQ(RunFormatsCommand({}, out, err), kExitOk);
  EXPECT_EQ(out.str(),
            "0\tWindows Meida Video\tWMV Video(*.wmv)\n"
            "100\tMPEG-4 Video Formates\tMPEG-4 Video(*.mp4)\n"
            "101\tMPEG-4 Video Formates\tH.264/MPEG-4 AVC Video(*.mp4)\n"
            "200\tGeneral Video formates\tMPEG-1 Video (*.mpg)\n"
            "201\tGeneral Video formates\tMPEG-2 Video (*.mpg)\n"
            "202\tGeneral Video formates\tMPEG-4 Video (*.mp4)\n"
            "203\tGeneral Video formates\tH.264/MPEG-4 AVC Video (*.mp4)\n"
            "204\tGeneral Video formates\tAVI Video (*.avi)\n"
            "205\tGeneral Video formates\tWMV Video (*.wmv)\n"
            "206\tGeneral Video formates\tDivx Video (*.avi)\n"
            "207\tGeneral Video formates\tXvid Video (*.avi)\n"
            "208\tGeneral Video formates\tDV - NTSC -Digital Video Format (*.dv)\n"
            "209\tGeneral Video formates\tDV - PAL -Digital Video Format (*.dv)\n"
            "300\tGeneral Audio formates\tMP3 MPEG Layer-3 Audio (*.mp3)\n"
            "301\tGeneral Audio formates\tAAC Advenced Audio Codec (*.aac)\n"
            "302\tGeneral Audio formates\tM4A MPEG-4 Audio (*.m4a)\n"
            "303\tGeneral Audio formates\tWMA - Windows Meida Audio (*.wma)\n"
            "304\tGeneral Audio formates\tWAV - Waveform Audio (*.wav)\n"
            "305\tGeneral Audio formates\tOGG Vorbis Audio Codec (*.ogg)\n"
            "306\tGeneral Audio formates\tAC-3 Audio Codec (*.ac3)\n");
  EXPECT_EQ(err.str(), "");
  // Any argument makes formats a usage error; the streams are reused here, so only the status is
  // checked.
  EXPECT_EQ(RunFormatsCommand({"extra"}, out, err), kExitUsage);
}

TEST(Dispatcher, VersionAndUsage) {
  struct Case {
    std::vector<std::string> argv;
    int status;
    const char* out;
    bool usageOnErr;
  };
  // --version prints only the version on the output stream; no command, or an unknown one, prints
  // nothing there and puts the usage line on the error stream.
  const Case cases[] = {
      {{"quadrel-cli", "--version"}, kExitOk, "3.6.0.0\n", false},
      {{"quadrel-cli"}, kExitUsage, "", true},
      {{"quadrel-cli", "nonsense"}, kExitUsage, "", true},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv;
    // RunCli takes a main-style char* array; the strings in c.argv outlive the vector that points
    // into them.
    for (const std::string& arg : c.argv) argv.push_back(const_cast<char*>(arg.c_str()));
    std::ostringstream out, err;
    EXPECT_EQ(RunCli(static_cast<int>(argv.size()), argv.data(), out, err), c.status);
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(err.str().find("usage: quadrel-cli") != std::string::npos, c.usageOnErr);
  }
}

TEST(Dispatcher, HelpAtTheTopAndOnEveryCommandWithItsExitStatuses) {
  // Asks for help three ways at the top level, then for every command with --help, with -h and as
  // help NAME.
  std::vector<std::vector<std::string>> asks{{"--help"}, {"-h"}, {"help"}};
  for (const Command& c : Commands()) {
    for (const char* flag : {"--help", "-h"}) asks.push_back({c.name, flag});
    asks.push_back({"help", c.name});
  }
  // --help after a file name must still ask for help instead of being read as a second file.
  asks.push_back({"probe", "a.avi", "--help"});  // not a file name
  for (const auto& ask : asks) {
    const std::string what = testing::PrintToString(ask);
    std::vector<std::string> args{"quadrel-cli"};
    args.insert(args.end(), ask.begin(), ask.end());
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    std::ostringstream out, err;
    // Every help request must exit OK and put text mentioning quadrel-cli on the output stream.
    EXPECT_EQ(RunCli(static_cast<int>(argv.size()), argv.data(), out, err), kExitOk) << what << err.str();
    EXPECT_THAT(out.str(), testing::HasSubstr("quadrel-cli")) << what;
    const bool top = ask.size() == 1;
    // "xit status" matches both "Exit status" and "exit status"; only per-command help must list
    // the exit statuses.
    if (!top) EXPECT_THAT(out.str(), testing::HasSubstr("xit status")) << what;
  }
}

}  // namespace
}  // namespace quadrel::cli
