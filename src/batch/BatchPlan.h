#pragma once
// The plan of a batch: what each checked job becomes before anything runs (its
// destination, its engine options, notes for the user and the problems that keep
// it from running). A pure function of the jobs, what is known of their sources
// and the chosen format; the batch controller runs the plan.
#include <string>
#include <vector>

#include "batch/DestinationName.h"
#include "batch/JobRecord.h"
#include "batch/OptionBuilder.h"
#include "batch/SourceFacts.h"
#include "engine/TaskOptions.h"

namespace quadrel {

// The format every job of the batch is converted to, and where the outputs go.
struct PlanFormat {
  int Code = 1;
  std::string FileExt = "mp4";
  FormatSections Sections;
  std::string ZoomMode = "lbox";  // given to every job's record
  std::string OutputFolder;
};

// One checked row: its record and what was learned of its source.
struct PlanSource {
  int Row = -1;
  TlvFilesRecord Job;
  SourceFacts Facts;
  std::string Problem;  // set by the caller when the source could not be read
};

struct PlannedJob {
  int Row = -1;
  std::string SourceFile;
  std::string DestFile;  // empty for a job that does not run
  std::string ZoomMode;
  TInputOptions Input;
  TOutputOptions Output;
  std::vector<std::string> Notes;  // told to the user; the job still runs
  std::vector<std::string> Problems;  // any: the job becomes no task
  bool OptionError = false;  // the format's stored options are wrong: the batch stops here

  bool Runs() const { return Problems.empty(); }
};

struct BatchPlan {
  int FormatCode = 1;
  std::string OutputFolder;
  std::vector<PlannedJob> Jobs;  // in row order; ends at a job with an option error
};

// The note of a job whose source has no pictures while picture options were given.
inline constexpr const char* kNoPictureNote = "has no pictures: the crop does not apply to it";

// Plans the sources in order. Destinations are new names in the output folder
// (taken tells which names exist; two jobs never share one).
BatchPlan PlanBatch(const std::vector<PlanSource>& sources, const PlanFormat& format,
                    const AskDefaultSize& askDefaultSize, const NameTaken& taken = NameTakenOnDisk);

}  // namespace quadrel
