/*
 * Holds the job rows and reports every change through two optional callbacks. Add, remove and
 * clear go through RowsChanged; check-box and cell changes go through RowChanged with the row
 * index. Row access goes through at(), so a bad index throws std::out_of_range and never reads
 * past the end. The selection is an index that Remove keeps valid and that is -1 while the list is
 * empty.
 */
#include "batch/JobList.h"

#include <filesystem>

namespace quadrel {

int JobList::Append(TlvFilesRecord record, int64_t durationUs) {
  // Every field except the duration keeps its default value.
  SourceFacts facts;  // not known: the batch learns them when it starts
  facts.DurationUs = durationUs;
  return Append(std::move(record), facts);
}

int JobList::Append(TlvFilesRecord record, const SourceFacts& facts) {
  auto row = std::make_unique<Row>();
  const int64_t durationUs = facts.DurationUs;
  // Whole seconds, truncated: 4,900,000 µs gives "4"; zero or a negative duration gives "0".
  const int64_t seconds = durationUs > 0 ? durationUs / 1000000 : 0;
  row->Length = std::to_string(seconds);
  // The trimmed length starts equal to the full length until a trim sets it.
  row->TrimmedLength = row->Length;
  row->Record = std::move(record);
  row->Facts = facts;
  rows_.push_back(std::move(row));
  // Only the move from empty to one row turns the columns on; Remove and Clear turn them off again
  // at zero rows.
  if (rows_.size() == 1) hasColumns_ = true;
  RowsChanged();
  return Count() - 1;
}

bool JobList::Contains(const std::string& caption) const {
  // Exact string comparison of the full source path, in a linear scan.
  for (const auto& row : rows_)
    if (row->Record.SourceFile == caption) return true;
  return false;
}

void JobList::SetChecked(int row, bool checked) {
  Row& r = *rows_.at(row);
  // An unchanged box sends no notice, so CheckAll on a list that is already all checked sends
  // none.
  if (r.Checked == checked) return;
  r.Checked = checked;
  RowChanged(row);
}

int JobList::CheckedCount() const {
  int n = 0;
  for (const auto& row : rows_) n += row->Checked ? 1 : 0;
  return n;
}

std::string JobList::CellText(int row, int column) const {
  const Row& r = *rows_.at(row);
  switch (column) {
    case colSource: return r.Record.SourceFile;
    case colLength: return r.Length;
    case colTrimmedLength: return r.TrimmedLength;
    // Only the file name is shown; the folder is dropped.
    case colDestination: return std::filesystem::path(r.Record.DestFile).filename().string();
    case colProgress: return r.Progress;
    default: return {};
  }
}

void JobList::SetTrimmedLength(int row, const std::string& text) {
  // Unlike SetProgress, this notifies even when the text is the same.
  rows_.at(row)->TrimmedLength = text;
  RowChanged(row);
}

void JobList::SetProgress(int row, const std::string& text) {
  Row& r = *rows_.at(row);
  if (r.Progress == text) return;
  r.Progress = text;
  RowChanged(row);
}

void JobList::Select(int row) {
  // Any index outside the rows clears the selection instead of keeping a stale one.
  selected_ = (row >= 0 && row < Count()) ? row : -1;
}

bool JobList::Remove() {
  if (selected_ < 0 || selected_ >= Count()) return false;
  rows_.erase(rows_.begin() + selected_);
  if (rows_.empty()) {
    selected_ = -1;
    hasColumns_ = false;
  } else if (selected_ >= Count()) {
    selected_ = Count() - 1;
  }
  RowsChanged();
  return true;
}

void JobList::Clear() {
  // An empty list sends no notice.
  if (rows_.empty()) return;
  rows_.clear();
  selected_ = -1;
  hasColumns_ = false;
  RowsChanged();
}

void JobList::CheckAll() {
  for (int i = 0; i < Count(); ++i) SetChecked(i, true);
}

void JobList::UncheckAll() {
  for (int i = 0; i < Count(); ++i) SetChecked(i, false);
}

void JobList::ReverseCheck() {
  for (int i = 0; i < Count(); ++i) SetChecked(i, !Checked(i));
}

// Without a selection nothing happens; Remove keeps selected_ in range, so the index is valid
// here.
void JobList::Check() {
  if (selected_ >= 0) SetChecked(selected_, true);
}

void JobList::Uncheck() {
  if (selected_ >= 0) SetChecked(selected_, false);
}

void JobList::RowsChanged() {
  // Either callback may be unset; the notice is then dropped.
  if (OnRowsChanged) OnRowsChanged();
}

void JobList::RowChanged(int row) {
  if (OnRowChanged) OnRowChanged(row);
}

}  // namespace quadrel
