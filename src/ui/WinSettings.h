#pragma once
// The format settings dialog: its own format picker and the ten video and audio
// option lists of the chosen format, bound to TFormatOptions. It works on a
// private copy of the current format; only Ok writes to the settings file.
#include <QDialog>
#include <array>

#include "catalogue/FormatOptions.h"
#include "catalogue/FormatPicker.h"
#include "catalogue/FormatProfileStore.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace quadrel {

class FormatPickerList;

class WinSettings final : public QDialog {
  Q_OBJECT
 public:
  WinSettings(SettingsStore& settings, const std::string& formatFile, QWidget* parent = nullptr);

  TFormatPicker& Picker() { return picker_; }
  TFormatOptions& Options() { return options_; }
  int CurrentCode() const { return picker_.CurrentCode(); }
  QString FormatFieldText() const;
  QComboBox* Combo(TOptionControl c) const { return combos_[static_cast<std::size_t>(c)]; }
  QLabel* LabelOf(TOptionControl c) const { return labels_[static_cast<std::size_t>(c)]; }
  FormatPickerList* PickerList() const { return pickerList_; }
  QToolButton* Arrow() const { return arrow_; }
  bool PickerShown() const;
  QPushButton* DefaultButton() const { return default_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

  void FormatFieldClicked();
  void Default();
  void Ok();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildGroup(const QString& title, int x, std::initializer_list<TOptionControl> controls);
  void ShowControl(TOptionControl c);
  void ShowControls();
  void ShowPicker(bool resize);
  void HidePicker();
  bool FilterKey(TOptionControl c, QKeyEvent* key);
  void LeaveControl(TOptionControl c);

  SettingsStore& settings_;
  FormatProfileStore profiles_;
  TFormatPicker picker_;
  TFormatOptions options_;
  bool checking_ = false;  // a leave-check's message is up

  QLineEdit* formatField_ = nullptr;
  QToolButton* arrow_ = nullptr;
  FormatPickerList* pickerList_ = nullptr;
  std::array<QComboBox*, kOptionControlCount> combos_{};
  std::array<QLabel*, kOptionControlCount> labels_{};
  QPushButton* default_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace quadrel
