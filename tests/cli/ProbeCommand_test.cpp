// quadrel-cli probe: descriptions on stdout, "FILE: reason" on stderr, exit 0 only when
// every file loaded. Names reach the probe exactly as given, in-process and through the
// built program (started without a shell).
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <sstream>

#include "cli/Command.h"
#include "cli/Commands.h"
#include "common/TestMedia.h"
#include "probe/RunProgram.h"

namespace quadrel::cli {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;

// File names a shell or a careless quoting would mangle.
const char* const kAwkwardNames[] = {
    "with space.avi", "quote's \"double\".avi", "$(touch pwned).avi", "`touch pwned2`;.avi",
    "ünïcødé 日本 клип.avi", "-starts-with-dash.avi",
};

struct CliRun {
  int status;
  std::string out, err;
};

CliRun InProcess(const CommandArgs& args) {
  std::ostringstream out, err;
  const int status = RunProbeCommand(args, out, err);
  return {status, out.str(), err.str()};
}

CliRun ThroughProgram(const CommandArgs& args) {
  std::vector<std::string> argv{(test::BinDir() / "quadrel-cli").string(), "probe"};
  argv.insert(argv.end(), args.begin(), args.end());
  const auto result = test::RunProgram(argv);
  return {result.exitStatus, result.out, result.err};
}

class ProbeCommand : public testing::TestWithParam<CliRun (*)(const CommandArgs&)> {
 protected:
  void SetUp() override {
    for (const char* name : kAwkwardNames)
      std::filesystem::copy_file(test::MediaFile("clip_mpeg4_mp3.avi"), scratch_.Path() / name);
  }
  test::ScratchDir scratch_;
};

TEST_P(ProbeCommand, DescribesFilesWithAwkwardNames) {
  CommandArgs files;
  for (const char* name : kAwkwardNames) files.push_back(scratch_.File(name));
  const CliRun run = GetParam()(files);
  EXPECT_EQ(run.status, kExitOk) << run.err;
  EXPECT_THAT(run.err, IsEmpty());
  for (const auto& file : files) {
    EXPECT_THAT(run.out, HasSubstr("File Name: " + file + "\r\n"));
  }
  EXPECT_THAT(run.out, HasSubstr("Format Name: avi\r\n"));
  EXPECT_THAT(run.out, HasSubstr("Video: mpeg4"));
  EXPECT_FALSE(std::filesystem::exists(scratch_.Path() / "pwned"));
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_FALSE(std::filesystem::exists("pwned2"));
}

TEST_P(ProbeCommand, ReportsEachFileThatCannotBeLoaded) {
  const std::string missing = scratch_.File("missing file.avi");
  const std::string good = scratch_.File(kAwkwardNames[0]);
  const CliRun run = GetParam()({missing, good, test::MediaFile("not_media.avi")});
  EXPECT_EQ(run.status, kExitFailed);
  // Each path once, then the reason.
  EXPECT_EQ(run.err, missing + ": No such file or directory\n" + test::MediaFile("not_media.avi") +
                         ": Invalid data found when processing input\n");
  EXPECT_THAT(run.out, HasSubstr("File Name: " + good + "\r\n"));
}

TEST_P(ProbeCommand, NeedsAtLeastOneFile) {
  const CliRun run = GetParam()({});
  EXPECT_EQ(run.status, kExitUsage);
  EXPECT_THAT(run.err, HasSubstr("probe FILE..."));
}

INSTANTIATE_TEST_SUITE_P(Cli, ProbeCommand, testing::Values(&InProcess, &ThroughProgram),
                         [](const auto& info) { return info.index == 0 ? "InProcess" : "ThroughProgram"; });

// Every fixture of the shared media folder: each media file is described with its
// streams and duration, each other file gets its one line on stderr.
TEST(ProbeCommandOnMedia, DescribesEveryFixture) {
  CommandArgs files;
  for (const auto& entry : std::filesystem::directory_iterator(test::MediaDir())) {
    // Hidden files are the media maker's own markers.
    if (entry.path().filename().string().front() != '.') files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  const CliRun run = InProcess(files);
  EXPECT_EQ(run.status, kExitFailed);  // the folder holds deliberately broken files

  for (const auto& file : files) {
    const std::string name = std::filesystem::path(file).filename().string();
    const bool broken = name == "empty.mp4" || name == "not_media.avi" || name == "truncated.mp4" || name == "make.sh";
    SCOPED_TRACE(name);
    if (broken) {
      EXPECT_THAT(run.err, HasSubstr(file + ": ")) << run.err;
      EXPECT_THAT(run.err, testing::Not(HasSubstr(file + ": " + file))) << "the path once";
      EXPECT_THAT(run.out, testing::Not(HasSubstr("File Name: " + file + "\r\n")));
    } else {
      const size_t at = run.out.find("File Name: " + file + "\r\n");
      ASSERT_NE(at, std::string::npos);
      const std::string description = run.out.substr(at, run.out.find("File Name: ", at + 1) - at);
      EXPECT_THAT(description, HasSubstr("\r\nStream #0"));
      // A still picture has no duration; every clip has one.
      const bool still = name.ends_with(".bmp");
      EXPECT_THAT(description, testing::ContainsRegex(still ? "\r\nDuration: N/A\r\n"
                                                            : "\r\nDuration: [0-9][0-9]:[0-9][0-9]:[0-9][0-9]\\.[0-9]{3}\r\n"));
    }
  }
}

}  // namespace
}  // namespace quadrel::cli
