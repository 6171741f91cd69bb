#pragma once
// The preferences: the snapshot folder, sizes, formats and JPEG quality, the
// work priority of conversions and how many jobs a batch converts at once
// ("auto": one per core). Reads the settings when shown; OK stores them.
#include <QDialog>
#include <functional>
#include <string>

#include "app/SettingsStore.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;

namespace quadrel {

class WinPreference final : public QDialog {
  Q_OBJECT
 public:
  // chooseFolder shows the folder picker and returns its choice (empty: none).
  WinPreference(SettingsStore& settings, std::function<std::string()> chooseFolder, QWidget* parent = nullptr);

  void Browse();
  void OpenFolder();
  void Default();
  void Ok();

  QLineEdit* FolderField() const { return folder_; }
  QCheckBox* SmallSize() const { return small_; }
  QCheckBox* FullSize() const { return full_; }
  QCheckBox* Bmp() const { return bmp_; }
  QCheckBox* Jpg() const { return jpg_; }
  QSpinBox* Quality() const { return quality_; }
  QSlider* QualityBar() const { return qualityBar_; }
  int PriorityIndex() const;
  // "auto" or a number of jobs.
  QComboBox* JobsBox() const { return jobs_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  QPushButton* DefaultButton() const { return default_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void KeepOneChecked(QCheckBox* changed, QCheckBox* other);
  void JpgChanged();

  SettingsStore& settings_;
  std::function<std::string()> chooseFolder_;
  QLineEdit* folder_ = nullptr;
  QCheckBox* small_ = nullptr;
  QCheckBox* full_ = nullptr;
  QCheckBox* bmp_ = nullptr;
  QCheckBox* jpg_ = nullptr;
  QSpinBox* quality_ = nullptr;
  QSlider* qualityBar_ = nullptr;
  QButtonGroup* priority_ = nullptr;
  QComboBox* jobs_ = nullptr;
  QPushButton* default_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace quadrel
