// The reasons a job cannot run, found before the run, and the jobs-at-once rule.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "batch/JobProblems.h"
#include "batch/JobsFromCores.h"
#include "common/TestMedia.h"

namespace quadrel {
namespace {

using Problems = std::vector<std::string>;

TEST(JobProblems, EachReasonBeforeTheRun) {
  test::ScratchDir dir;
  const std::string ok = dir.Path().string();
  const std::string locked = dir.File("locked");
  std::filesystem::create_directory(locked);
  // Mode 0500 lets the owner read and enter the folder but not write to it.
  chmod(locked.c_str(), 0500);
  // A superuser can write despite the mode bits, so the locked-folder cases run only where access
  // reports the folder unwritable.
  const bool rootIgnoresModes = access(locked.c_str(), W_OK) == 0;
  // Two levels below the locked folder, so neither level can be created.
  const std::string inLocked = locked + "/sub/deeper";
  const std::string file = dir.File("plain");
  { std::ofstream(file) << "x"; }

  const SourceStreams both{true, true}, videoOnly{true, false}, soundOnly{false, true}, neither{false, false};
  const struct {
    const char* name;
    SourceStreams source;
    int format;
    std::string folder;
    Problems expected;
  } cases[] = {
      {"video to video", both, 203, ok, {}},
      {"silent video to video", videoOnly, 204, ok, {}},
      {"sound to sound", soundOnly, 300, ok, {}},
      {"sound to video: sound alone", soundOnly, 203, ok, {}},
      {"sound to DV", soundOnly, 208, ok, {kDvNoPictureText}},
      {"sound to DV 2", soundOnly, 209, ok, {kDvNoPictureText}},
      {"silent video to sound", videoOnly, 302, ok, {kNoSoundText}},
      {"folder to be made", both, 203, ok + "/new/folder", {}},
      {"a file as folder", both, 203, file, {kFolderNotWritableText + file}},
      {"nothing, no folder", neither, 0, "", {kNoPictureText, kFolderNotWritableText}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case pairs the source's streams with the needs of a format number. A folder still to be
    // made passes, while an existing file used as the folder fails with its path appended to the
    // text. With no streams and no folder, both problems are listed in that order.
    EXPECT_EQ(ProblemsBeforeRun(c.source, NeedsOfFormat(c.format), c.folder), c.expected);
  }
  if (!rootIgnoresModes) {
    EXPECT_EQ(ProblemsBeforeRun(both, NeedsOfFormat(203), locked), Problems{kFolderNotWritableText + locked});
    EXPECT_EQ(ProblemsBeforeRun(both, NeedsOfFormat(203), inLocked), Problems{kFolderNotWritableText + inLocked});
  }
  // Restores write permission so the scratch folder can be deleted afterwards.
  chmod(locked.c_str(), 0700);
}

TEST(JobsFromCores, AutoFollowsTheCoresAndNumbersAreChecked) {
  // Zero cores still give one job, and large core counts are capped at kMaxAutoJobs.
  EXPECT_EQ(JobsForCores(0), 1);
  EXPECT_EQ(JobsForCores(2), 2);
  EXPECT_EQ(JobsForCores(8), 8);
  EXPECT_EQ(JobsForCores(128), kMaxAutoJobs);
  const struct {
    const char* text;
    std::optional<int> jobs;
  } cases[] = {{"auto", 6}, {"", 6}, {"1", 1}, {"64", 64}, {"0", std::nullopt}, {"65", std::nullopt},
               {"2x", std::nullopt}, {"-1", std::nullopt}, {"AUTO", std::nullopt}};
  // ParseJobs gives the auto count (6 here) for auto or empty text. It accepts whole numbers from
  // 1 to 64 and returns nothing for zero, 65, trailing letters, a sign or AUTO in capitals.
  for (const auto& c : cases) EXPECT_EQ(ParseJobs(c.text, 6), c.jobs) << c.text;
  EXPECT_GE(MachineCores(), 1);
}

TEST(JobsFromCores, TheWindowsPreferenceIsAutoUntilSet) {
  test::ScratchDir dir;
  SettingsStore settings(dir.File("settings.ini"));
  // With nothing stored, the text reads auto and the count follows the machine's cores.
  EXPECT_EQ(StoredJobsText(settings), "auto");
  EXPECT_EQ(StoredJobs(settings), JobsForCores(MachineCores()));
  EXPECT_TRUE(StoreJobsText(settings, "3"));
  EXPECT_EQ(StoredJobs(settings), 3);
  EXPECT_FALSE(StoreJobsText(settings, "lots"));
  EXPECT_EQ(StoredJobsText(settings), "3");
  // A stored number outside the accepted range reads back as auto, not as the number.
  settings.Ini().WriteString("settings", "jobs", "999");  // edited by hand
  EXPECT_EQ(StoredJobsText(settings), "auto");
}

}  // namespace
}  // namespace quadrel
