#pragma once
// The crop dialog ("Crop"): over a still of the selected job's playing source a
// rubber band marks the part to keep, and the boxes "Up", "Down", "Left" and
// "Right" show its distances from the picture's edges, kept in step both ways.
// "Ok" stores the margins as entered and in even source pixels. A new dialog is
// made at every opening.
#include <QDialog>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "batch/JobList.h"
#include "edit/CropGeometry.h"
#include "player/CustomPlayer.h"
#include "player/HeadlessSurface.h"

class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QTimer;
class QToolButton;

namespace quadrel {

class RubberBand;
class CropPictureView;

class WinCrop final : public QDialog {
  Q_OBJECT
 public:
  explicit WinCrop(QWidget* parent = nullptr);
  ~WinCrop() override;

  // Makes a dialog, shows it modally for the selected row (the first row when none
  // is selected) and discards it. True when "Ok" stored the crop in the job.
  static bool Execute(QWidget* parent, JobList& jobs);

  // The opening without the modal loop: "Ok", "Cancel" or closing ends it, and
  // Stored() then tells whether the job was written.
  void Begin(JobList& jobs);
  bool Stored() const { return stored_; }

  const CropBand& Geometry() const { return band_; }
  RubberBand& Band() { return *rubber_; }
  QSpinBox& MarginBox(MarginBox box);
  QPushButton& ResetButton() { return *reset_; }
  QPushButton& DefaultButton() { return *default_; }
  QPushButton& OkButton() { return *ok_; }
  QPushButton& CancelButton() { return *cancel_; }
  QToolButton& PlayButton() { return *play_; }
  QToolButton& PauseButton() { return *pause_; }
  QSlider& SeekBar() { return *seekBar_; }
  QString SourceText() const;
  QString TimeText() const;
  QString LengthText() const;
  TZIVuzuzu& Player() { return player_; }
  // Whether a frame from the playback has been copied for the picture area.
  bool HasFrame() const;
  QWidget& PictureArea();

 protected:
  void done(int result) override;

 private:
  void Opened();
  void ShowMargins();
  void BoxChanged(enum MarginBox box, int value);
  void DrawFrame();
  void OpenSource();
  void PlayClicked();
  void PauseClicked();
  void SeekBarMoved();

  JobList* jobs_ = nullptr;
  int row_ = -1;
  bool opened_ = false;
  bool stored_ = false;
  bool moving_ = false;
  bool initialising_ = false;
  int64_t duration_ = 0;
  std::atomic<bool> paused_{true}, stopped_{true};

  mutable std::mutex frameLock_;   // guards frameCopy_ (the hook writes, the timer reads)
  std::unique_ptr<Bitmap24> frameCopy_;
  CropBand band_;

  CropPictureView* view_ = nullptr;
  RubberBand* rubber_ = nullptr;
  QSpinBox* up_ = nullptr;
  QSpinBox* down_ = nullptr;
  QSpinBox* left_ = nullptr;
  QSpinBox* right_ = nullptr;
  QPushButton* reset_ = nullptr;
  QPushButton* default_ = nullptr;
  QLabel* source_ = nullptr;
  QLabel* time_ = nullptr;
  QLabel* length_ = nullptr;
  QToolButton* play_ = nullptr;
  QToolButton* pause_ = nullptr;
  QSlider* seekBar_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QTimer* timer_ = nullptr;
  // The player draws its own picture out of sight; the dialog shows the frames of its hook.
  HeadlessSurface hidden_{16, 16};
  // Declared last: stopped before anything it uses goes.
  TZIVuzuzu player_;
};

// The source label's text: the path when shorter than 51 characters, else its
// first 44 characters + ".." + its extension + "  ".
QString CropSourceText(const std::string& path);

}  // namespace quadrel
