#pragma once
// Keeps the job list in its file in the config folder: restores it at start
// (jobs cut short by a crash come back as interrupted, their partial outputs
// removed; a damaged file is set aside with one message) and then saves every
// change at once: rows added or removed, check boxes, cells, results, and record
// edits (the editing dialogs call SaveIfChanged when they confirm). Main thread only.
#include <functional>
#include <map>
#include <string>

#include "batch/JobList.h"
#include "batch/JobListFile.h"

namespace quadrel {

inline constexpr const char* kInterruptedText = "the program ended while this job was converting";
inline constexpr const char* kInterruptedCell = "interrupted";

// Writes a whole list text to the file; WriteFileAtomically unless a test
// watches the writes.
using JobListWriter = std::function<bool(const std::string& file, const std::string& text)>;

class JobListKeeper {
 public:
  // file: the list file, usually ListFileIn(config folder).
  JobListKeeper(JobList& list, std::string file, JobListWriter writer = WriteFileAtomically);
  ~JobListKeeper();
  JobListKeeper(const JobListKeeper&) = delete;
  JobListKeeper& operator=(const JobListKeeper&) = delete;

  // Fills the (empty) list from the file, saves it back and from then on follows
  // every change of the list. The one message of a damaged file goes through Messages.
  void Restore();
  // Writes the list when it differs from what was written last; true when it wrote.
  bool SaveIfChanged();
  // The result of a row's job and the output it writes or wrote; saved at once.
  // JobOutcome::Converting marks a job whose output is being written.
  void SetResult(int row, const JobVerdict& verdict, const std::string& outputFile);
  JobVerdict Result(int row) const;

  const std::string& File() const { return file_; }
  // What the file holds now, as the list and the results say.
  SavedJobList Snapshot() const;

 private:
  JobList& list_;
  std::string file_;
  JobListWriter writer_;
  struct Kept {
    JobVerdict Verdict;
    std::string OutputFile;
  };
  std::map<std::string, Kept> results_;  // by source path (unique in the list)
  std::string lastWritten_;
  bool following_ = false;
  std::function<void()> previousRowsChanged_;
  std::function<void(int)> previousRowChanged_;
};

// The list file in a config folder.
std::string ListFileIn(const std::string& configFolder);
// The "Progress" cell for a result: "100%" done, "100% !" done with warnings,
// "failed", "interrupted"; empty for the others (the cell keeps its percentage).
std::string ProgressCellText(const JobVerdict& verdict);

}  // namespace quadrel
