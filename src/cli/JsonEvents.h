#pragma once
// quadrel-cli convert --json: one JSON object per line on standard output for
// every event of the batch (the plan of a dry run, batch start, job start,
// progress, job result with its check, the summary). Every object has "event";
// per-job objects carry "source" and, when it is known, "job" (the task index).
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "batch/BatchProgress.h"

namespace quadrel::cli {

// The counts of the summary line.
struct BatchCounts {
  int Done = 0;
  int DoneWithWarnings = 0;
  int Failed = 0;
  int Stopped = 0;
  void Count(const BatchJobResult& result);
};

std::string PlanEventLine(const std::string& source, const std::string& output,
                          const std::vector<std::string>& problems);
std::string BatchStartEventLine(int jobs, int jobsAtOnce);
std::string JobStartEventLine(int job, const std::string& source, const std::string& output);
std::string ProgressEventLine(const BatchProgress& progress);
std::string JobResultEventLine(const BatchJobResult& result);
std::string SummaryEventLine(const BatchCounts& counts, bool interrupted, int exitStatus);

// The batch view that writes the events; the summary is written by the caller.
class JsonEventsView final : public BatchProgressView {
 public:
  // openFolder: --open-folder was given; the folder opens after the batch as
  // with the other views (the opener prints nothing on standard output).
  JsonEventsView(std::ostream& out, bool openFolder) : out_(out), openFolder_(openFolder) {}
  // The jobs of the batch (from the controller's results after Start), so job
  // starts can name their output.
  void SetJobs(const std::vector<BatchJobResult>& jobs);
  void SetJobsAtOnce(int atOnce) { atOnce_ = atOnce; }

  void BatchStarted(int taskCount) override;
  void ShowProgress(const BatchProgress& progress) override;
  void JobEnded(const BatchJobResult& result) override;
  void BatchEnded() override {}
  bool OpenFolderAfter() const override { return openFolder_; }
  bool ShutDownAfter() const override { return false; }

 private:
  void Started(int task);

  std::ostream& out_;
  std::map<int, BatchJobResult> jobs_;  // by task index
  std::map<int, bool> started_;
  int atOnce_ = 1;
  bool openFolder_ = false;
};

}  // namespace quadrel::cli
