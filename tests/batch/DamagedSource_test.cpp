// A source with a damaged stretch in its middle still converts, and its job ends
// as done with warnings naming the damage: in the batch's results, the job list's
// "Progress" cell, quadrel-cli's summary and its JSON events. A clean source next
// to it stays plain done, and a job that cannot run shows that it failed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "BatchFixture.h"
#include "batch/AddFiles.h"
#include "batch/BatchController.h"
#include "batch/FormatSections.h"
#include "engine/FFmpegEngine.h"

namespace quadrel {
namespace {

using nlohmann::json;
using testing::Contains;
using testing::HasSubstr;

constexpr const char* kDamageWarning = "damaged source packets skipped";

struct ResultsView final : BatchProgressView {
  void BatchStarted(int) override {}
  void ShowProgress(const BatchProgress&) override {}
  void JobEnded(const BatchJobResult&) override {}
  void BatchEnded() override {}
  bool OpenFolderAfter() const override { return false; }
  bool ShutDownAfter() const override { return false; }
};

class DamagedSource : public test::BatchTest {};

TEST_F(DamagedSource, ConvertsWithTheDamageNamedBesideACleanJobAndOneThatCannotRun) {
  TFFmpegEngine engine;
  ASSERT_TRUE(engine.LoadLibraries(MediaLibraryFolder()));
  JobList jobs;
  BatchController controller(engine, jobs, Settings(), Global().FormatFile());
  controller.SetAfterBatchActions({[](const std::string&) {}, [] {}});
  Settings().SetFormat(204, "AVI Video (*.avi)");
  // a source that is gone by the time the batch starts
  const std::string gone = (config_.Path() / "gone.avi").string();
  std::filesystem::copy_file(test::MediaFile("clip_mpeg4_mp3.avi"), gone);
  AddFiles(jobs, engine, StoredAddFilesFormat(Settings(), TIniFile(Global().FormatFile())),
           {test::MediaFile("damaged_middle.avi"), test::MediaFile("clip_mpeg4_mp3.avi"), gone});
  ASSERT_EQ(jobs.Count(), 3);
  std::filesystem::remove(gone);

  ResultsView view;
  ASSERT_TRUE(controller.Start());
  controller.Begin(view, 2);
  controller.WaitUntilEnded();

  ASSERT_EQ(controller.Results().size(), 3u);
  const BatchJobResult& damaged = controller.Results()[0];
  EXPECT_TRUE(damaged.Finished) << damaged.Message;
  EXPECT_EQ(damaged.Verdict.Outcome, JobOutcome::DoneWithWarnings) << VerdictText(damaged.Verdict);
  EXPECT_THAT(damaged.Verdict.Warnings, Contains(kDamageWarning));
  EXPECT_NEAR(test::ProbeOutput(damaged.DestFile).seconds, 3.0, 0.3);
  const BatchJobResult& clean = controller.Results()[1];
  EXPECT_EQ(clean.Verdict.Outcome, JobOutcome::Done) << VerdictText(clean.Verdict);
  EXPECT_EQ(controller.Results()[2].Verdict.Outcome, JobOutcome::Failed);

  EXPECT_EQ(jobs.CellText(0, colProgress), "100% !");
  EXPECT_EQ(jobs.CellText(1, colProgress), "100%");
  EXPECT_EQ(jobs.CellText(2, colProgress), "failed");
}

TEST_F(DamagedSource, TheCommandLineNamesTheDamageInItsSummaryAndItsJson) {
  const std::string damaged = test::MediaFile("damaged_middle.avi");
  const test::CliRun plain = test::Convert({"--format", "204", "--out", OutDir(), damaged});
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_THAT(plain.out + plain.err, HasSubstr(kDamageWarning));

  const struct {
    const char* what;
    std::vector<std::string> args;
    const char* result;
  } cases[] = {
      {"damaged", {damaged}, "done with warnings"},
      // a seek lands inside a sound frame, whose rest does not decode: no damage
      {"clean, trimmed", {"--trim", "0.9,1", test::MediaFile("clip_mpeg2_sar16x15.mpg")}, "done"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args{"--json", "--format", "204", "--out", OutDir()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const test::CliRun run = test::Convert(args);
    EXPECT_EQ(run.status, 0) << run.err;
    std::istringstream lines(run.out);
    json result, summary;
    for (std::string line; std::getline(lines, line);) {
      const json e = json::parse(line, nullptr, false);
      if (e.is_object() && e.value("event", "") == "job_result") result = e;
      if (e.is_object() && e.value("event", "") == "summary") summary = e;
    }
    ASSERT_TRUE(result.is_object()) << run.out;
    EXPECT_EQ(result["result"], c.result) << result.dump();
    const auto warnings = result["warnings"].get<std::vector<std::string>>();
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), kDamageWarning), c.result == std::string("done") ? 0 : 1);
    ASSERT_TRUE(summary.is_object()) << run.out;
    EXPECT_EQ(summary["done_with_warnings"], c.result == std::string("done") ? 0 : 1);
  }
}

}  // namespace
}  // namespace quadrel
