#pragma once
// What the progress window shows, as copyable snapshots, and the view interface
// the batch controller drives (the Qt progress window, or the console view of
// quadrel-cli). Every call arrives on the main thread.
#include <cstdint>
#include <string>

#include "batch/OutputVerification.h"
#include "engine/support/Bitmap24.h"

namespace quadrel {

// One progress event of one job, with the labels' texts already formed.
struct BatchProgress {
  int TaskIndex = 0;
  int TaskCount = 0;
  int Row = 0;
  std::string Caption;       // the row caption (full source path)
  int Percent = -1;          // 0..100; -1 when the job's length is unknown
  int64_t CurrentDuration = 0;  // microseconds written
  int64_t TotalDuration = -1;   // microseconds expected; <= 0 unknown
  int64_t CurrentSize = 0;      // bytes written
  int64_t ElapsedMs = 0;        // since the job started
  std::string CurrentTimeText;  // "Current Time:" value, "12 Second"
  std::string LengthText;       // "Length:" value, "60 Second" (empty when unknown)
  std::string FileSizeText;     // "File Size:" value, "345 kb"
  std::string ProgressText;     // "Progress:" value, "[1/3]"
  std::string FileText;         // "File:" value, shortened caption
  int64_t RemainingMs = -1;     // the whole batch's time left; -1 unknown
  int64_t ForecastBytes = -1;   // this output's forecast size; -1 unknown
};

// How one job of the batch ended.
struct BatchJobResult {
  int TaskIndex = -1;
  int Row = -1;             // -1 for a row that could not become a task
  std::string SourceFile;
  std::string DestFile;
  bool Started = false;     // a task was made for it
  bool Finished = false;    // converted to its end
  bool Failed = false;      // ended by an error (Message says which)
  std::string Message;
  int64_t ElapsedMs = 0;
  JobVerdict Verdict;       // the output's check; Failed also for a job that could not run
};

class BatchProgressView {
 public:
  virtual ~BatchProgressView() = default;
  // The window is shown: labels cleared, bar at 0, Pause enabled, Resume disabled.
  virtual void BatchStarted(int taskCount) = 0;
  virtual void ShowProgress(const BatchProgress& progress) = 0;
  // A job ended; result.Finished sets the bar to 100.
  virtual void JobEnded(const BatchJobResult& result) = 0;
  // The whole list ended (or was cancelled): the window closes.
  virtual void BatchEnded() = 0;
  // The two check boxes of the window.
  virtual bool OpenFolderAfter() const = 0;
  virtual bool ShutDownAfter() const = 0;
};

// "Progress:" value: "[" task + 1 "/" count "]".
std::string ProgressCounterText(int taskIndex, int taskCount);
// "File:" value: the caption when shorter than 51 characters, else its first 44
// characters, "..", and its extension with the dot.
std::string ShortFileText(const std::string& caption);
// Where the progress window draws the preview picture in its image box: scaled
// to fit and centred. With a = picture width / box width and b = picture height
// / box height, a >= b keeps the full width and insets top and bottom by
// round((box height - picture height / a) / 2) each, otherwise the full height
// with left and right inset alike (round: halves to even).
struct PreviewPlace {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool operator==(const PreviewPlace&) const = default;
};
PreviewPlace FitPreview(int pictureWidth, int pictureHeight, int boxWidth, int boxHeight);

// The percentage of a job, -1 when the total is unknown (0 or less); clamped to 0..100.
int ProgressPercent(int64_t current, int64_t total);

}  // namespace quadrel
