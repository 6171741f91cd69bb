#pragma once
// The format picker as a model without widgets: category rows that expand and
// collapse, entry rows that are chosen, the format field's text and the current
// format. The main window and the settings dialog each own one.
#include <string>
#include <vector>

#include "app/SettingsStore.h"
#include "catalogue/ItemInfo.h"

namespace quadrel {

inline constexpr int kPickerRowHeight = 20;
inline constexpr int kPickerBandWidth = 20;  // the expand/collapse band at the left edge
inline constexpr int kMainPickerMaxHeight = 358;
inline constexpr int kDialogPickerMaxHeight = 247;

struct TPickerRow {
  std::string text;
  TItemInfo info;
};

class TFormatPicker {
 public:
  // MainWindow writes a chosen entry to "settings" at once; SettingsDialog
  // leaves that to the dialog's confirmation (WriteCurrentFormat).
  enum class Owner { MainWindow, SettingsDialog };
  enum class PressResult { Nothing, Toggled, Chosen };

  TFormatPicker(SettingsStore& settings, Owner owner);

  // Reads the current format ("FormatCode", "FormatName"), builds the rows from
  // the collapsed states of "lstformat" and selects the stored name's row.
  void Fill();
  // Re-reads "FormatName" into the field and selects its row (none when no row matches).
  void Reselect();

  const std::vector<TPickerRow>& Rows() const { return rows_; }
  int SelectedRow() const { return selected_; }
  const std::string& FieldText() const { return fieldText_; }
  int CurrentCode() const { return currentCode_; }
  std::string CurrentCodeText() const { return std::to_string(currentCode_); }
  const std::string& CurrentName() const { return currentName_; }

  // A press at x pixels from the row's left edge: on a category row within the
  // band it expands or collapses; on an entry row it chooses the entry.
  PressResult Press(int row, int x);
  // A double click: a category row expands or collapses; an entry row is chosen.
  PressResult DoubleClick(int row);
  // Expands a collapsed category row or collapses an expanded one.
  void Toggle(int row);
  // Makes an entry row the current format (and, in the main window, stores it).
  bool Choose(int row);

  // Writes every category row's state to "lstformat".
  void SaveStates();
  // Writes the current format to "settings" ("FormatName" and "FormatCode").
  void WriteCurrentFormat();

  // The drop-down list's height: one row taller than its rows, at most maxHeight.
  int ListHeight(int maxHeight) const;

 private:
  int RowOfText(const std::string& text) const;

  SettingsStore& settings_;
  Owner owner_;
  std::vector<TPickerRow> rows_;
  int selected_ = -1;
  std::string fieldText_;
  int currentCode_ = kDefaultFormatCode;
  std::string currentName_;
};

}  // namespace quadrel
