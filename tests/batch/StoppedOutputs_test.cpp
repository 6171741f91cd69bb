// After a stop, the outputs of the jobs that did not finish go and whole
// conversions stay; nothing that is not a plain file is touched.
#include "batch/StoppedOutputs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "common/TestMedia.h"

namespace quadrel {
namespace {

namespace fs = std::filesystem;

// The outcome sets both Failed and Verdict.Outcome, and the message goes to Message and
// Verdict.Reason, so the test can check that the two texts change together.
BatchJobResult Job(const std::string& dest, bool started, bool finished, JobOutcome outcome,
                   const std::string& message = {}) {
  BatchJobResult r;
  r.DestFile = dest;
  r.Started = started;
  r.Finished = finished;
  r.Failed = outcome == JobOutcome::Failed;
  r.Message = message;
  r.Verdict.Outcome = outcome;
  r.Verdict.Reason = message;
  return r;
}

// Besides plain files, a directory, a symlink and a FIFO carry .mp4 names and are destinations of
// stopped jobs.
TEST(StoppedOutputs, OnlyThePlainFilesOfUnfinishedJobsGo) {
  test::ScratchDir out;
  // Writes a small plain file and returns its path, so a case can create its file where the table
  // is built.
  const auto made = [&](const std::string& name) {
    std::ofstream(out.File(name)) << "some bytes";
    return out.File(name);
  };
  fs::create_directory(out.Path() / "folder.mp4");
  fs::create_symlink(made("target.mp4"), out.Path() / "link.mp4");
  // The FIFO case needs the pipe, so a failed mkfifo stops the test.
  ASSERT_EQ(mkfifo(out.File("pipe.mp4").c_str(), 0600), 0);

  // Plain files of started, unfinished jobs go, whether stopped or failed. Finished jobs keep
  // theirs, and so does a job that never started, even when marked Failed. never.mp4 has no file
  // at all but is still reported as stopped.
  const struct {
    std::string file;
    BatchJobResult job;
    bool stopped;  // told that nothing was kept
    bool kept;
  } cases[] = {
      {made("stopped.mp4"), Job(out.File("stopped.mp4"), true, false, JobOutcome::Stopped, "Cancelled"), true, false},
      {made("done.mp4"), Job(out.File("done.mp4"), true, true, JobOutcome::Done), false, true},
      {made("warned.mp4"), Job(out.File("warned.mp4"), true, true, JobOutcome::DoneWithWarnings), false, true},
      {made("failed.mp4"), Job(out.File("failed.mp4"), true, false, JobOutcome::Failed, "Invalid data"), false, false},
      {made("unplanned.mp4"), Job(out.File("unplanned.mp4"), false, false, JobOutcome::Failed, "no sound"), false,
       true},
      {out.File("folder.mp4"), Job(out.File("folder.mp4"), true, false, JobOutcome::Stopped), true, true},
      {out.File("link.mp4"), Job(out.File("link.mp4"), true, false, JobOutcome::Stopped), true, true},
      {out.File("pipe.mp4"), Job(out.File("pipe.mp4"), true, false, JobOutcome::Stopped), true, true},
      {out.File("never.mp4"), Job(out.File("never.mp4"), true, false, JobOutcome::Stopped), true, false},
  };
  // Results are copied in table order, so results[i] belongs to cases[i].
  std::vector<BatchJobResult> results;
  for (const auto& c : cases) results.push_back(c.job);

  RemoveUnfinishedOutputs(results);

  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.file);
    EXPECT_EQ(StoppedByCancel(results[i]), c.stopped);
    std::error_code ec;
    // symlink_status does not follow the link, so the link itself is checked; a missing path sets
    // ec and reads as not_found instead of throwing.
    EXPECT_EQ(fs::symlink_status(c.file, ec).type() != fs::file_type::not_found, c.kept);
    // Every stopped job gets kStoppedOutputText whether or not a file was removed; the others keep
    // their message, and Reason always ends equal to Message.
    EXPECT_EQ(results[i].Message, c.stopped ? kStoppedOutputText : c.job.Message);
    EXPECT_EQ(results[i].Verdict.Reason, results[i].Message);
  }
  // The surviving link's target is untouched too, so the link was not followed.
  EXPECT_TRUE(fs::exists(out.File("target.mp4")));  // what the link named
}

}  // namespace
}  // namespace quadrel
