#pragma once
// The modal progress window of a batch: current time, length, file size, the
// job counter and file, elapsed and remaining time, a bar, the converted picture,
// the list of the batch's jobs (each running one with its own bar, each ended one
// with its result), Pause, Resume, Cancel and the two after-batch choices.
// Showing it starts the batch; the batch's final event closes it. Closing it in
// any other way cancels. When several jobs run at once, the labels and the bar
// follow one of them until it ends, then the next one that reports.
#include <QDialog>
#include <QImage>
#include <QTimer>
#include <functional>
#include <set>

#include "batch/BatchController.h"
#include "batch/BatchProgress.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace quadrel {

class PreviewBox;
class WinProgressJobs;

class WinProgress final : public QDialog, public BatchProgressView {
  Q_OBJECT
 public:
  explicit WinProgress(QWidget* parent = nullptr);
  static constexpr int kWidth = 420;
  static constexpr int kHeight = 584;

  // Shows the window modally over batch (after a successful Start), converts
  // the batch jobsAtOnce at a time and returns when it has ended or was cancelled.
  void Run(BatchController& batch, int jobsAtOnce = 1);

  // The snapshot button's command (nothing while unset).
  std::function<void()> OnSnapshot;

  // BatchProgressView
  void BatchStarted(int taskCount) override;
  void ShowProgress(const BatchProgress& progress) override;
  void JobEnded(const BatchJobResult& result) override;
  void BatchEnded() override;
  bool OpenFolderAfter() const override;
  bool ShutDownAfter() const override;

  // What the labels show, for tests and pictures.
  QString ValueText(const QString& label) const;
  int BarValue() const;
  QPushButton* PauseButton() const { return pause_; }
  QPushButton* ResumeButton() const { return resume_; }
  QPushButton* CancelButton() const { return cancel_; }
  QCheckBox* OpenFolderBox() const { return openFolder_; }
  QCheckBox* ShutDownBox() const { return shutDown_; }
  WinProgressJobs* JobsList() const { return jobs_; }
  // The converted picture as the window shows it (fitted into its box).
  QImage ShownPicture() const;

 public slots:
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Tick();
  QLabel* AddValue(const QString& caption, int y);

  BatchController* batch_ = nullptr;
  bool ended_ = true;
  int jobsAtOnce_ = 1;
  int followed_ = -1;  // the task the labels and the bar show; -1: the next to report
  std::set<int> endedTasks_;  // tasks whose result is in (late progress events are ignored)
  QTimer timer_;
  std::vector<std::pair<QString, QLabel*>> values_;
  QLabel* currentTime_ = nullptr;
  QLabel* length_ = nullptr;
  QLabel* fileSize_ = nullptr;
  QLabel* progress_ = nullptr;
  QLabel* file_ = nullptr;
  QLabel* elapsed_ = nullptr;
  QLabel* remaining_ = nullptr;
  QProgressBar* bar_ = nullptr;
  PreviewBox* preview_ = nullptr;
  WinProgressJobs* jobs_ = nullptr;
  QPushButton* pause_ = nullptr;
  QPushButton* resume_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QToolButton* snapshot_ = nullptr;
  QCheckBox* openFolder_ = nullptr;
  QCheckBox* shutDown_ = nullptr;
};

// "h:mm:ss" of a number of milliseconds.
QString ClockText(int64_t milliseconds);

}  // namespace quadrel
