#pragma once
// Checks a finished job's output against what the job asked for: opened with the
// demultiplexing library, the streams its format must have (a picture of the
// expected size, sound when the source has sound), its length against the
// expected one (within max(0.5 s, 2 %)), and its last second decoded. The result
// is done, done with warnings (each named) or failed with a reason a user
// understands. Safe on any thread; takes the codec lock around codec open and close.
#include <cstdint>
#include <string>
#include <vector>

namespace quadrel {

// What a job's output must be.
struct OutputExpectation {
  std::string File;
  bool NeedsVideo = false;      // a video format
  int Width = 0;                // expected picture size; 0: any size above 0
  int Height = 0;
  bool NeedsSound = false;      // the format carries sound and the source has sound
  bool SourceHasSound = true;   // false for a video job from a silent source: a warning
  int64_t DurationUs = -1;      // expected length; 0 or less: unknown, not checked
  int SkippedSourcePackets = 0; // source packets the engine could not decode
};

// How a job ended, as the job list keeps it. Converting is saved while a job runs,
// so a list restored after a crash can tell which job was cut short.
enum class JobOutcome { None, Converting, Done, DoneWithWarnings, Failed, Stopped, Interrupted };

struct JobVerdict {
  JobOutcome Outcome = JobOutcome::None;
  std::vector<std::string> Warnings;  // for DoneWithWarnings
  std::string Reason;                 // for Failed (and Stopped, Interrupted)
  double OutputSeconds = -1;          // the output's length, -1 when unknown
  bool operator==(const JobVerdict&) const = default;
};

// The tolerance of the length check: max(0.5 s, 2 % of the expected length).
int64_t LengthToleranceUs(int64_t expectedUs);

// The length a job's output should have: the source from the trim start, for the
// trimmed length when one is set. -1 when the source's length is unknown.
int64_t ExpectedOutputDuration(int64_t sourceDurationUs, int64_t trimStartUs, int64_t trimDurationUs);

JobVerdict VerifyOutput(const OutputExpectation& expected);

// "done", "done with warnings", "failed", "stopped", "interrupted", "converting", "".
std::string OutcomeName(JobOutcome outcome);
// The outcome back from its name; None for an unknown one.
JobOutcome OutcomeFromName(const std::string& name);
// One line for the user: "done", "done with warnings: source without sound;
// length off by 1.2 s", "failed: the output has no sound".
std::string VerdictText(const JobVerdict& verdict);

}  // namespace quadrel
