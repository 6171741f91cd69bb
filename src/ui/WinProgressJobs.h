#pragma once
// The progress window's list of jobs: every job that runs, with its file and its
// own progress bar, and every job that has ended, with its result as the command
// line's summary gives it ("done", "done with warnings: ...", "failed: ...").
// Jobs that could not run at all are listed with their reason from the start.
#include <QTreeWidget>

#include "batch/BatchProgress.h"

namespace quadrel {

class WinProgressJobs final : public QTreeWidget {
  Q_OBJECT
 public:
  explicit WinProgressJobs(QWidget* parent = nullptr);

  // Empties the list for a new batch.
  void Reset();
  // A job's progress: its row is added when it is new.
  void ShowProgress(const BatchProgress& progress);
  // A job ended (or could not run): its row shows the result.
  void ShowResult(const BatchJobResult& result);

  // What the rows show, for tests and pictures: the file name, and the progress
  // ("42%", "" while the length is unknown) or the result.
  int JobCount() const { return topLevelItemCount(); }
  QString FileText(int row) const;
  QString StateText(int row) const;
  bool Running(int row) const;

 private:
  QTreeWidgetItem* RowOf(int taskIndex, const std::string& source);
};

// The text of a job's result in the list: the outcome and its warnings or reason.
QString JobResultText(const BatchJobResult& result);

}  // namespace quadrel
