#pragma once
// The rules of the trim dialog without its widgets: the start and end marks set at
// the playback position, their place on a seek bar, and what "Ok" stores in the
// job. Times are microseconds.
#include <cstdint>
#include <optional>
#include <string>

#include "batch/JobRecord.h"
#include "edit/TimeTexts.h"

namespace quadrel {

// A microsecond time as a place on a bar of 0..barMaximum for a source of the
// given duration (0 when the duration is not above 0).
int64_t TimeToBar(int64_t us, int64_t duration, int barMaximum);
// A bar place as a microsecond time (truncated).
int64_t BarToTime(int position, int barMaximum, int64_t duration);

// What "Ok" writes: the job fields, and the "Trimmed Length" text when it changes
// (the whole seconds the conversion will keep).
struct TrimResult {
  int64_t TrimStart = 0;
  int64_t TrimDuration = 0;
  std::optional<std::string> TrimmedLength;
};

class TrimMarks {
 public:
  // A new file opened with this duration (-1 when unknown): both marks at 0.
  void FileOpened(int64_t duration);
  // The marks stored in the job: start TrimStart, end TrimStart + TrimDuration
  // (the source's end without a length).
  void LoadFrom(const TlvFilesRecord& job);
  // Marks at the playback position; a position not above 0 changes nothing, nor
  // does a start at or past the source's end; an end past it is the end.
  bool SetStart(int64_t position);
  bool SetEnd(int64_t position);
  // Marks placed anywhere on the source (0..duration) by the range control.
  void PlaceStart(int64_t us);
  void PlaceEnd(int64_t us);
  // The whole source.
  void Reset();
  // The marks as they are after the file could not be opened: nothing is known.
  void Forget();

  int64_t Start() const { return start_; }
  int64_t End() const { return end_; }
  int64_t Duration() const { return duration_; }
  bool Known() const { return known_; }

  // What "Ok" stores. Without an opened file: no trim, and no text.
  TrimResult Result() const;

 private:
  int64_t start_ = 0;
  int64_t end_ = 0;
  int64_t duration_ = 0;
  bool known_ = false;
};

}  // namespace quadrel
