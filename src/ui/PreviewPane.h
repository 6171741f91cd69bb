#pragma once
// The main window's preview pane: the selected job's source plays in a 256 x 183
// panel with play, pause, stop and "capture image" buttons, a position slider
// (a left-button release over it seeks), the position and duration labels, the
// volume slider (0..128) and the "Mute" box, both kept in the settings. A snapshot
// writes the current picture into the snapshot folder and opens the folder.
//
// The main window forwards the list double-click to PlayButton, calls Restore at
// its first showing and StopButton before an editing dialog, Remove, Clear and Start.
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "app/SettingsStore.h"
#include "batch/JobList.h"
#include "player/CustomPlayer.h"

class QCheckBox;
class QLabel;
class QSlider;
class QToolButton;

namespace quadrel {

class PlayerSurfaceWidget;

class PreviewPane final : public QWidget {
  Q_OBJECT
 public:
  PreviewPane(SettingsStore& settings, QWidget* parent = nullptr);
  ~PreviewPane() override;

  // The job list that Play opens rows of, and what Play runs when the list is
  // empty (the main window's Add, which calls PlayButton again after adding).
  void Attach(JobList* jobs, std::function<void()> runAdd);
  // Where the log lines go (the main window's hidden log); by default nowhere.
  std::function<void(const std::string& line)> OnLog;
  // Opens the snapshot folder; by default the desktop's file browser.
  std::function<void(const std::string& folder)> OpenFolder;

  // The main window's first showing: buttons, volume and mute from the settings.
  void Restore();
  // The play button (and the list double-click): resumes a paused file, else
  // opens the selected row (or the first row), else runs Add.
  void PlayButton();
  // Opens the job's source in the pane.
  void Play(const TlvFilesRecord& job);
  void PauseButton();
  // Stops with waiting; ignored when already stopped.
  void StopButton();
  void SnapshotButton();

  bool Paused() const { return paused_; }
  bool Stopped() const { return stopped_; }
  bool PlayAfterAdd() const { return playAfterAdd_; }
  void SetPlayAfterAdd(bool on) { playAfterAdd_ = on; }
  int64_t Duration() const { return duration_; }
  TZIVuzuzu& Player() { return player_; }
  PlayerSurfaceWidget& Surface() { return *surface_; }
  QSlider& PositionSlider() { return *position_; }
  QSlider& VolumeSlider() { return *volume_; }
  QCheckBox& MuteBox() { return *mute_; }
  QString TimeText() const;
  QString DurationText() const;
  // Which of play, pause, stop and snapshot are enabled, in that order.
  std::array<bool, 4> ButtonsEnabled() const;
  QToolButton& PlayButtonWidget() { return *play_; }
  QToolButton& SnapshotButtonWidget() { return *capture_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FileOpened(int64_t duration, int frameWidth, int frameHeight, int& screenWidth, int& screenHeight);
  void PositionChanged(int64_t pts);
  void StateChanged(TPlayState state);
  void ShowStopped();
  void SetButtons(bool play, bool pause, bool stop, bool snap);
  void Log(const std::string& line);

  SettingsStore& settings_;
  JobList* jobs_ = nullptr;
  std::function<void()> runAdd_;
  bool paused_ = false;
  bool stopped_ = true;
  bool playAfterAdd_ = false;
  int64_t duration_ = 0;

  QWidget* panel_ = nullptr;
  PlayerSurfaceWidget* surface_ = nullptr;
  QSlider* position_ = nullptr;
  QLabel* time_ = nullptr;
  QLabel* total_ = nullptr;
  QToolButton* play_ = nullptr;
  QToolButton* pause_ = nullptr;
  QToolButton* stop_ = nullptr;
  QToolButton* capture_ = nullptr;
  QCheckBox* mute_ = nullptr;
  QSlider* volume_ = nullptr;
  // Declared last: destroyed (and so stopped) before the widgets it draws into.
  TZIVuzuzu player_;
};

}  // namespace quadrel
