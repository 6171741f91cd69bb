#pragma once
// The trim dialog ("Trim"): the selected job's source plays in the dialog's own
// player; "<- &Set Start" and "Set &End ->" mark the stretch at the playback
// position (the range control under the seek bar moves the marks too), "&Reset"
// takes the whole source, and "Ok" stores the stretch in the job and its length
// in the list's "Trimmed Length" cell. One dialog is made and shown again.
#include <QDialog>
#include <cstdint>

#include "batch/JobList.h"
#include "edit/TrimMarks.h"
#include "player/CustomPlayer.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QToolButton;

namespace quadrel {

class PlayerSurfaceWidget;
class RangeSlider;

class WinTrim final : public QDialog {
  Q_OBJECT
 public:
  explicit WinTrim(QWidget* parent = nullptr);
  ~WinTrim() override;

  // Shows the dialog modally for the selected row (the first row when none is
  // selected). True when "Ok" stored the stretch in the job.
  bool Execute(JobList& jobs);

  // Execute without the modal loop: Begin shows the dialog; "Ok", "Cancel" or
  // closing ends it, and Stored() then tells whether the job was written.
  void Begin(JobList& jobs);
  bool Stored() const { return stored_; }

  const TrimMarks& Marks() const { return marks_; }
  TZIVuzuzu& Player() { return player_; }
  QSlider& SeekBar() { return *seekBar_; }
  RangeSlider& Selection() { return *selection_; }
  QToolButton& PlayButton() { return *play_; }
  QPushButton& SetStartButton() { return *setStart_; }
  QPushButton& SetEndButton() { return *setEnd_; }
  QPushButton& ResetButton() { return *reset_; }
  QPushButton& OkButton() { return *ok_; }
  QPushButton& CancelButton() { return *cancel_; }
  QString StartText() const;
  QString EndText() const;
  QString TimeText() const;
  QString LengthText() const;
  bool Dragging() const { return dragging_; }

 protected:
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FileOpened(int64_t duration, int& screenWidth, int& screenHeight);
  void PositionChanged(int64_t pts);
  void StateChanged(TPlayState state);
  void ShowMarks();
  void StoreOk();

  JobList* jobs_ = nullptr;
  int row_ = -1;
  TrimMarks marks_;
  bool dragging_ = false;
  bool stored_ = false;

  PlayerSurfaceWidget* preview_ = nullptr;
  QSlider* seekBar_ = nullptr;
  RangeSlider* selection_ = nullptr;
  QToolButton* play_ = nullptr;
  QToolButton* pause_ = nullptr;
  QLabel* time_ = nullptr;
  QLabel* length_ = nullptr;
  QPushButton* setStart_ = nullptr;
  QLineEdit* start_ = nullptr;
  QPushButton* setEnd_ = nullptr;
  QLineEdit* end_ = nullptr;
  QPushButton* reset_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  // Declared last: stopped before the widgets it draws into go.
  TZIVuzuzu player_;
};

// The dialog's caption for a source path: the path itself up to 50 characters,
// else "Trim   " + its first 50 characters + ".." + its extension + "  ".
QString TrimCaption(const std::string& path);

}  // namespace quadrel
