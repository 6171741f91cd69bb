/*
 * Keeps the job list file in step with the JobList model. Restore loads the file into the list and
 * then hooks the list's two callbacks, chaining to any callbacks already set, so that each change
 * triggers SaveIfChanged. Results are held apart from the rows, keyed by source caption, and
 * merged into the snapshot written out. The destructor puts the earlier callbacks back, so the
 * list never calls into a keeper that is gone.
 */
#include "batch/JobListKeeper.h"

#include <filesystem>

#include "app/Messages.h"
#include "batch/StoppedOutputs.h"

namespace quadrel {

JobListKeeper::JobListKeeper(JobList& list, std::string file, JobListWriter writer)
    : list_(list), file_(std::move(file)), writer_(std::move(writer)) {}

JobListKeeper::~JobListKeeper() {
  // Only a keeper that hooked the list restores its callbacks, so one that never ran Restore
  // leaves them alone.
  if (!following_) return;
  list_.OnRowsChanged = previousRowsChanged_;
  list_.OnRowChanged = previousRowChanged_;
}

void JobListKeeper::Restore() {
  LoadedJobList loaded = LoadJobListFile(file_);
  if (loaded.Damaged) ShowWarning(DamagedListText(loaded));
  for (SavedJob& job : loaded.List.Jobs) {
    // A source already in the list is skipped, so each caption stays one row and one result key.
    if (list_.Contains(job.Record.SourceFile)) continue;
    if (job.Result.Outcome == JobOutcome::Converting) {
      // Cut short: what it wrote is not a whole file.
      job.Result = JobVerdict{JobOutcome::Interrupted, {}, kInterruptedText, -1};
      job.Progress = kInterruptedCell;
      // The job was still converting when the program stopped, so the row is marked interrupted
      // and its part-written output is removed.
      RemovePartWrittenOutput(job.OutputFile);
    }
    const std::string source = job.Record.SourceFile;
    // The saved whole seconds go back as microseconds, so the Length cell reads as it did: 12 s
    // gives 12,000,000 µs and then "12".
    const int row = list_.Append(job.Record, static_cast<int64_t>(job.Record.DurationSec) * 1000000);
    list_.SetChecked(row, job.Checked);
    if (!job.TrimmedLength.empty()) list_.SetTrimmedLength(row, job.TrimmedLength);
    list_.SetProgress(row, job.Progress);
    // Rows without a result add no entry, so Result answers the default verdict for them.
    if (job.Result.Outcome != JobOutcome::None) results_[source] = Kept{job.Result, job.OutputFile};
  }
  // A saved selection outside the restored rows (some may have been skipped) falls back to the
  // first row.
  if (loaded.List.Selected >= 0 && loaded.List.Selected < list_.Count()) list_.Select(loaded.List.Selected);
  else if (list_.Count() > 0 && list_.Selected() < 0) list_.Select(0);

  // Hooked only once, so a second Restore does not wrap the callbacks twice and save twice per
  // change.
  if (!following_) {
    following_ = true;
    previousRowsChanged_ = list_.OnRowsChanged;
    previousRowChanged_ = list_.OnRowChanged;
    list_.OnRowsChanged = [this] {
      if (previousRowsChanged_) previousRowsChanged_();
      SaveIfChanged();
    };
    list_.OnRowChanged = [this](int row) {
      if (previousRowChanged_) previousRowChanged_(row);
      SaveIfChanged();
    };
  }
  // Writes the merged list once, so rows marked interrupted above are saved even though no change
  // notice followed.
  SaveIfChanged();
}

SavedJobList JobListKeeper::Snapshot() const {
  SavedJobList saved;
  saved.Selected = list_.Selected();
  for (int row = 0; row < list_.Count(); ++row) {
    SavedJob job;
    job.Record = list_.Record(row);
    job.Record.Layers = list_.Record(row).Layers;
    // The copy keeps no pointer into the view's layer objects.
    for (TWmRec& layer : job.Record.Layers) layer.ViewLayer = nullptr;
    job.Checked = list_.Checked(row);
    job.TrimmedLength = list_.CellText(row, colTrimmedLength);
    job.Progress = list_.CellText(row, colProgress);
    if (auto it = results_.find(job.Record.SourceFile); it != results_.end()) {
      job.Result = it->second.Verdict;
      job.OutputFile = it->second.OutputFile;
    }
    saved.Jobs.push_back(std::move(job));
  }
  return saved;
}

bool JobListKeeper::SaveIfChanged() {
  // Results of rows that are gone are forgotten.
  for (auto it = results_.begin(); it != results_.end();)
    it = list_.Contains(it->first) ? std::next(it) : results_.erase(it);
  const std::string text = JobListToJson(Snapshot());
  // The text is compared with the last one written, so a notice that changed nothing in the file
  // costs no disk write.
  if (text == lastWritten_) return false;
  // A failed write leaves lastWritten_ as it was, so the next change tries the whole write again.
  if (!writer_(file_, text)) return false;
  lastWritten_ = text;
  return true;
}

void JobListKeeper::SetResult(int row, const JobVerdict& verdict, const std::string& outputFile) {
  // A row index out of range is ignored.
  if (row < 0 || row >= list_.Count()) return;
  results_[list_.Caption(row)] = Kept{verdict, outputFile};
  SaveIfChanged();
}

JobVerdict JobListKeeper::Result(int row) const {
  if (row < 0 || row >= list_.Count()) return {};
  const auto it = results_.find(list_.Caption(row));
  // A row without a kept result answers a default-constructed verdict.
  return it == results_.end() ? JobVerdict{} : it->second.Verdict;
}

std::string ListFileIn(const std::string& configFolder) {
  // The list file lies directly in the configuration folder under the fixed name.
  return (std::filesystem::path(configFolder) / kJobListFileName).string();
}

std::string ProgressCellText(const JobVerdict& verdict) {
  switch (verdict.Outcome) {
    case JobOutcome::Done: return "100%";
    case JobOutcome::DoneWithWarnings: return "100% !";
    case JobOutcome::Failed: return "failed";
    case JobOutcome::Interrupted: return kInterruptedCell;
    // Outcomes without a cell text, such as None or Converting, give an empty cell.
    default: return {};
  }
}

}  // namespace quadrel
