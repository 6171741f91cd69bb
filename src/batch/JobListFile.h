#pragma once
// The job list on disk, so that it survives the program and the machine: every
// row with its check box, its whole job record (layers included), its cell texts
// and its last result, in a JSON file with a version field. Written atomically: a
// new file is written and flushed, then renamed over the old one, so the file on
// disk is always one whole list.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "batch/JobRecord.h"
#include "batch/OutputVerification.h"

namespace quadrel {

inline constexpr int kJobListFileVersion = 1;
inline constexpr const char* kJobListFileName = "joblist.json";

struct SavedJob {
  TlvFilesRecord Record;
  bool Checked = true;
  std::string TrimmedLength;  // the "Trimmed Length" cell
  std::string Progress;       // the "Progress" cell
  JobVerdict Result;          // the last result (None before the first batch)
  std::string OutputFile;     // the output of the last or current run
  bool operator==(const SavedJob&) const;
};

struct SavedJobList {
  std::vector<SavedJob> Jobs;
  int Selected = -1;
  bool operator==(const SavedJobList&) const = default;
};

std::string JobListToJson(const SavedJobList& list);
// nullopt with the reason in error when the text is not a job list of a version we read.
std::optional<SavedJobList> JobListFromJson(const std::string& text, std::string* error = nullptr);

// Writes path + ".new", flushes it to the disk and renames it to path. False when
// any step fails (the old file is then untouched).
bool WriteFileAtomically(const std::string& path, const std::string& content);

struct LoadedJobList {
  SavedJobList List;
  // Set when the file could not be read as a job list: it was renamed to SetAside
  // (or, when even that failed, left in place) and List is empty.
  bool Damaged = false;
  std::string SetAside;
};
// Reads the list file; a missing file is an empty list. A damaged file is set
// aside as path + ".damaged" (".damaged-1", ... when that exists). A leftover
// ".new" file of an interrupted write is removed.
LoadedJobList LoadJobListFile(const std::string& path);

// The one message shown when a damaged list was set aside.
std::string DamagedListText(const LoadedJobList& loaded);

}  // namespace quadrel
