#pragma once
// The file information window: name, duration, container format, picture size,
// bit rates, frame rate, audio format, sample rate and channels of a job's
// source, read through an engine component of its own.
#include <QDialog>
#include <map>
#include <memory>
#include <string>

class QLabel;
class QLineEdit;

namespace quadrel {

class TFFmpegEngine;

class WinFileInfo final : public QDialog {
  Q_OBJECT
 public:
  explicit WinFileInfo(QWidget* parent = nullptr);
  ~WinFileInfo() override;

  // Fills the window for a source file and shows it modally; an empty path (an
  // empty job list) leaves the boxes as they were. A file without pictures shows
  // its sound and empty video boxes.
  void ShowFile(const std::string& path);
  // Fills the window without showing it.
  void Fill(const std::string& path);

  QString NameText() const;
  QString DurationText() const;
  // A box by its name (edtFormat, edtResloution, ...).
  QString BoxText(const char* name) const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void done(int result) override;

 private:
  QLineEdit* AddBox(QWidget* parent, const char* name, const QString& label, int y);
  void ClearBoxes(std::initializer_list<QLineEdit*> boxes);

  std::unique_ptr<TFFmpegEngine> engine_;
  QLabel* name_ = nullptr;
  QLabel* duration_ = nullptr;
  QLineEdit* format_ = nullptr;
  QLineEdit* resolution_ = nullptr;
  QLineEdit* bitRate_ = nullptr;
  QLineEdit* frameRate_ = nullptr;
  QLineEdit* totalFrame_ = nullptr;
  QLineEdit* audioFormat_ = nullptr;
  QLineEdit* audioBitRate_ = nullptr;
  QLineEdit* sampleRate_ = nullptr;
  QLineEdit* channel_ = nullptr;
};

}  // namespace quadrel
