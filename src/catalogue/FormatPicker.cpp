/*
 * Holds a two-level format list as one flat vector of rows: each category row is followed by its
 * entry rows unless the category is collapsed. Fill builds the vector from the catalogue and the
 * stored collapsed states, Toggle inserts or erases one category's entries in place, and Choose
 * makes an entry the current format. The selection is found by matching the field text against row
 * texts, so it follows the rows whenever they change. SaveStates and WriteCurrentFormat push the
 * state back to the settings store.
 */
#include "catalogue/FormatPicker.h"

#include <algorithm>

#include "catalogue/FormatCatalogue.h"
#include "engine/support/FFUtils.h"

namespace quadrel {
namespace {

std::vector<TPickerRow> EntryRows(int category) {
  std::vector<TPickerRow> rows;
  const auto& entries = FormatCategories()[static_cast<std::size_t>(category)].entries;
  for (std::size_t position = 0; position < entries.size(); ++position) {
    // An entry with empty text gets no row but still takes up its position, so later entries keep
    // their codes.
    if (!*entries[position]) continue;
    TItemInfo info;
    info.IsEntry = true;
    // The code comes from the category and the entry's catalogue position, not from the row index.
    info.Code = FormatCode(category, static_cast<int>(position));
    rows.push_back({entries[position], info});
  }
  return rows;
}

}  // namespace

TFormatPicker::TFormatPicker(SettingsStore& settings, Owner owner) : settings_(settings), owner_(owner) {}

void TFormatPicker::Fill() {
  currentCode_ = settings_.FormatCode();
  currentName_ = settings_.FormatName();
  rows_.clear();
  const int count = static_cast<int>(FormatCategories().size());
  for (int category = 0; category < count; ++category) {
    TItemInfo info;
    info.IsCategory = true;
    info.Code = category;
    info.Collapsed = settings_.CategoryCollapsed(category);
    rows_.push_back({FormatCategories()[static_cast<std::size_t>(category)].text, info});
    if (!info.Collapsed) {
      auto entries = EntryRows(category);
      rows_.insert(rows_.end(), entries.begin(), entries.end());
    }
  }
  Reselect();
}

void TFormatPicker::Reselect() {
  fieldText_ = settings_.FormatName();
  // The selection is found by text, so it is -1 while the stored name's category is collapsed or
  // when the name matches no row.
  selected_ = RowOfText(fieldText_);
}

int TFormatPicker::RowOfText(const std::string& text) const {
  // Both sides are trimmed, and the first matching row wins, whether it is a category or an entry.
  const std::string wanted = TrimText(text);
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (TrimText(rows_[i].text) == wanted) return static_cast<int>(i);
  }
  return -1;
}

TFormatPicker::PressResult TFormatPicker::Press(int row, int x) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return PressResult::Nothing;
  if (rows_[static_cast<std::size_t>(row)].info.IsCategory) {
    // On a category row only a press inside the left band toggles; a press anywhere else on it
    // does nothing.
    if (x < 0 || x >= kPickerBandWidth) return PressResult::Nothing;
    Toggle(row);
    return PressResult::Toggled;
  }
  return Choose(row) ? PressResult::Chosen : PressResult::Nothing;
}

TFormatPicker::PressResult TFormatPicker::DoubleClick(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return PressResult::Nothing;
  if (rows_[static_cast<std::size_t>(row)].info.IsCategory) {
    Toggle(row);
    return PressResult::Toggled;
  }
  return Choose(row) ? PressResult::Chosen : PressResult::Nothing;
}

void TFormatPicker::Toggle(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  const auto at = rows_.begin() + row;
  if (!at->info.IsCategory) return;
  if (at->info.Collapsed) {
    at->info.Collapsed = false;
    auto entries = EntryRows(at->info.Code);
    // Entries go right after the heading; at is not used again after the insert.
    rows_.insert(at + 1, entries.begin(), entries.end());
  } else {
    at->info.Collapsed = true;
    auto end = at + 1;
    while (end != rows_.end() && end->info.IsEntry) ++end;
    rows_.erase(at + 1, end);
  }
  // The selection is the current format's row wherever it now stands: none while
  // its category is collapsed, its row again once the category opens.
  selected_ = RowOfText(fieldText_);
}

bool TFormatPicker::Choose(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return false;
  const TPickerRow& chosen = rows_[static_cast<std::size_t>(row)];
  if (!chosen.info.IsEntry) return false;
  currentCode_ = chosen.info.Code;
  currentName_ = chosen.text;
  fieldText_ = chosen.text;
  selected_ = row;
  if (owner_ == Owner::MainWindow) WriteCurrentFormat();
  return true;
}

void TFormatPicker::SaveStates() {
  for (const TPickerRow& row : rows_) {
    if (row.info.IsCategory) settings_.SetCategoryCollapsed(row.info.Code, row.info.Collapsed);
  }
}

void TFormatPicker::WriteCurrentFormat() { settings_.SetFormat(currentCode_, currentName_); }

int TFormatPicker::ListHeight(int maxHeight) const {
  // Example: 10 rows give (10 + 1) × 20 = 220 pixels, which stays under the main window's cap of
  // 358.
  return std::min(maxHeight, (static_cast<int>(rows_.size()) + 1) * kPickerRowHeight);
}

}  // namespace quadrel
