/*
 * Turns each batch event into one compact JSON line and writes those lines through a view that the
 * batch drives. The free functions build the lines. JsonEventsView keeps the job list given to
 * SetJobs and the jobs-at-once figure, and writes a job's start line once, before that job's first
 * progress or result line. It flushes after each batch-start, progress and result line.
 * BatchCounts tallies results for the summary line, which the caller writes last.
 */
#include "cli/JsonEvents.h"

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>

namespace quadrel::cli {
namespace {

using nlohmann::json;

// Dumps the object compactly on one line; invalid UTF-8, for example in a path, is replaced
// instead of making dump throw.
std::string Line(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// To a number of decimals, so the JSON shows 2.4 and not 2.4000000000000004.
double Rounded(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(value * scale) / scale;
}

// Gives -1 when the size cannot be read, for example when the output file is missing.
int64_t FileBytes(const std::string& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  return ec ? -1 : static_cast<int64_t>(size);
}

}  // namespace

// Any outcome other than the three named ones counts as failed.
void BatchCounts::Count(const BatchJobResult& r) {
  switch (r.Verdict.Outcome) {
    case JobOutcome::Done: ++Done; break;
    case JobOutcome::DoneWithWarnings: ++DoneWithWarnings; break;
    case JobOutcome::Stopped: ++Stopped; break;
    default: ++Failed; break;
  }
}

std::string PlanEventLine(const std::string& source, const std::string& output,
                          const std::vector<std::string>& problems) {
  json j{{"event", "plan"}, {"source", source}, {"output", output}, {"problems", problems}};
  return Line(j);
}

std::string BatchStartEventLine(int jobs, int jobsAtOnce) {
  return Line(json{{"event", "batch_start"}, {"jobs", jobs}, {"jobs_at_once", jobsAtOnce}});
}

std::string JobStartEventLine(int job, const std::string& source, const std::string& output) {
  return Line(json{{"event", "job_start"}, {"job", job}, {"source", source}, {"output", output}});
}

std::string ProgressEventLine(const BatchProgress& p) {
  json j{{"event", "progress"}, {"job", p.TaskIndex}, {"source", p.Caption}};
  j["percent"] = p.Percent >= 0 ? json(p.Percent) : json(nullptr);
  // Example: CurrentDuration 12000000 after ElapsedMs 5000 gives media_s 12.0 and speed 12000 /
  // 5000 = 2.4, media time per elapsed time. Speed is null while ElapsedMs is 0.
  j["media_s"] = Rounded(p.CurrentDuration / 1e6, 2);
  j["speed"] = p.ElapsedMs > 0 ? json(Rounded(p.CurrentDuration / 1e3 / p.ElapsedMs, 2)) : json(nullptr);
  j["remaining_s"] = p.RemainingMs >= 0 ? json(Rounded(p.RemainingMs / 1e3, 1)) : json(nullptr);
  j["size_bytes"] = p.CurrentSize;
  j["size_forecast_bytes"] = p.ForecastBytes >= 0 ? json(p.ForecastBytes) : json(nullptr);
  return Line(j);
}

std::string JobResultEventLine(const BatchJobResult& r) {
  json j{{"event", "job_result"}, {"source", r.SourceFile}};
  j["job"] = r.TaskIndex >= 0 ? json(r.TaskIndex) : json(nullptr);
  j["output"] = r.DestFile.empty() ? json(nullptr) : json(r.DestFile);
  j["result"] = OutcomeName(r.Verdict.Outcome);
  j["warnings"] = r.Verdict.Warnings;
  j["reason"] = r.Verdict.Reason.empty() ? json(nullptr) : json(r.Verdict.Reason);
  // Only a written output gets a duration and a size; size_bytes is -1 when the file's size cannot
  // be read.
  const bool written = r.Verdict.Outcome == JobOutcome::Done || r.Verdict.Outcome == JobOutcome::DoneWithWarnings;
  j["output_s"] = written && r.Verdict.OutputSeconds >= 0 ? json(Rounded(r.Verdict.OutputSeconds, 2)) : json(nullptr);
  j["size_bytes"] = written ? json(FileBytes(r.DestFile)) : json(nullptr);
  j["elapsed_s"] = Rounded(r.ElapsedMs / 1e3, 2);
  return Line(j);
}

std::string SummaryEventLine(const BatchCounts& c, bool interrupted, int exitStatus) {
  // jobs is the sum of the four counts, so it covers only results passed to Count.
  return Line(json{{"event", "summary"},
                   {"jobs", c.Done + c.DoneWithWarnings + c.Failed + c.Stopped},
                   {"done", c.Done},
                   {"done_with_warnings", c.DoneWithWarnings},
                   {"failed", c.Failed},
                   {"stopped", c.Stopped},
                   {"interrupted", interrupted},
                   {"exit_status", exitStatus}});
}

// Negative task indices are skipped, and a repeated index keeps the last result.
void JsonEventsView::SetJobs(const std::vector<BatchJobResult>& jobs) {
  jobs_.clear();
  for (const BatchJobResult& r : jobs)
    if (r.TaskIndex >= 0) jobs_[r.TaskIndex] = r;
}

void JsonEventsView::BatchStarted(int taskCount) {
  out_ << BatchStartEventLine(taskCount, atOnce_) << '\n' << std::flush;
}

// Each task gets at most one start line, and an unknown task gets empty source and output. There
// is no flush here: the progress or result line written right after flushes both.
void JsonEventsView::Started(int task) {
  if (started_[task]) return;
  started_[task] = true;
  const auto it = jobs_.find(task);
  out_ << JobStartEventLine(task, it != jobs_.end() ? it->second.SourceFile : std::string(),
                            it != jobs_.end() ? it->second.DestFile : std::string())
       << '\n';
}

void JsonEventsView::ShowProgress(const BatchProgress& progress) {
  Started(progress.TaskIndex);
  out_ << ProgressEventLine(progress) << '\n' << std::flush;
}

void JsonEventsView::JobEnded(const BatchJobResult& result) {
  // A result without a task index gets no start line.
  if (result.TaskIndex >= 0) Started(result.TaskIndex);
  out_ << JobResultEventLine(result) << '\n' << std::flush;
}

}  // namespace quadrel::cli
