#pragma once
// The job list: one row per source file with a check box, its job record and the
// texts of its five columns. Used on the main thread only. The Qt view and
// quadrel-cli both sit on this model; views follow it through the On* callbacks.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "batch/JobRecord.h"
#include "batch/SourceFacts.h"

namespace quadrel {

enum JobColumn { colSource = 0, colLength, colTrimmedLength, colDestination, colProgress, kJobColumnCount };

struct JobColumnInfo {
  const char* Caption;
  int Width;
};

inline constexpr std::array<JobColumnInfo, kJobColumnCount> kJobColumns{{
    {"Source", 140},
    {"Length", 65},
    {"Trimmed Length", 90},
    {"Destination File", 120},
    {"Progress", 60},
}};

class JobList {
 public:
  JobList() = default;
  JobList(const JobList&) = delete;
  JobList& operator=(const JobList&) = delete;

  int Count() const { return static_cast<int>(rows_.size()); }
  bool Empty() const { return rows_.empty(); }
  // The five columns are shown (report view); an empty list shows a plain list.
  bool HasColumns() const { return hasColumns_; }

  // Appends a checked row for record (its SourceFile is the caption) with the
  // source duration in microseconds; the first row puts the columns back.
  // Returns the new row.
  int Append(TlvFilesRecord record, int64_t durationUs);
  // The same with what was learned of the source when it was added (its
  // duration is facts.DurationUs); the batch plans the row from these.
  int Append(TlvFilesRecord record, const SourceFacts& facts);
  // A row with exactly this caption exists.
  bool Contains(const std::string& caption) const;

  const std::string& Caption(int row) const { return rows_.at(row)->Record.SourceFile; }
  bool Checked(int row) const { return rows_.at(row)->Checked; }
  void SetChecked(int row, bool checked);
  TlvFilesRecord& Record(int row) { return rows_.at(row)->Record; }
  const TlvFilesRecord& Record(int row) const { return rows_.at(row)->Record; }
  int CheckedCount() const;
  // What was learned of the row's source when it was added.
  const SourceFacts& Facts(int row) const { return rows_.at(row)->Facts; }
  void SetFacts(int row, const SourceFacts& facts) { rows_.at(row)->Facts = facts; }

  // The text of a cell: the full source path, the length and trimmed length in
  // whole seconds, the file name of the add-time destination, the progress.
  std::string CellText(int row, int column) const;
  void SetTrimmedLength(int row, const std::string& text);
  void SetProgress(int row, const std::string& text);

  // The selected row, -1 when none.
  int Selected() const { return selected_; }
  void Select(int row);

  // Removes the selected row and selects the row that took its place (or the new
  // last row). Does nothing without a selection. Returns whether a row went.
  bool Remove();
  // Deletes every row.
  void Clear();

  void CheckAll();
  void UncheckAll();
  void ReverseCheck();
  void Check();    // the selected row
  void Uncheck();  // the selected row

  // Rows were added or removed (or the columns changed with them).
  std::function<void()> OnRowsChanged;
  // One row's check box or cell text changed.
  std::function<void(int row)> OnRowChanged;

 private:
  struct Row {
    TlvFilesRecord Record;
    SourceFacts Facts;
    bool Checked = true;
    std::string Length;
    std::string TrimmedLength;
    std::string Progress;
  };
  void RowsChanged();
  void RowChanged(int row);

  // Each row owns its record; rows are held by pointer so a record keeps its
  // address while other rows come and go.
  std::vector<std::unique_ptr<Row>> rows_;
  bool hasColumns_ = false;
  int selected_ = -1;
};

}  // namespace quadrel
