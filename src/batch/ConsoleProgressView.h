#pragma once
// The progress window of quadrel-cli: one progress line per running job (file
// name, percent, elapsed time and an estimate of the time left) on a stream. On a
// terminal the lines are redrawn in place; elsewhere a line is written when a
// job starts, at every tenth of its way and when it ends.
#include <chrono>
#include <cstddef>
#include <iosfwd>
#include <map>
#include <string>

#include "batch/BatchProgress.h"

namespace quadrel {

class ConsoleProgressView final : public BatchProgressView {
 public:
  // columns: the terminal's width; a line redrawn in place is cut to fit it, so a
  // narrow terminal never wraps (and piles up) the lines. 0: no limit.
  ConsoleProgressView(std::ostream& out, bool terminal, bool openFolderAfter, bool shutDownAfter = false,
                      std::size_t columns = 0);

  void BatchStarted(int taskCount) override;
  void ShowProgress(const BatchProgress& progress) override;
  void JobEnded(const BatchJobResult& result) override;
  void BatchEnded() override;
  bool OpenFolderAfter() const override { return openFolder_; }
  bool ShutDownAfter() const override { return shutDown_; }

  // One line: "[1/3] clip.avi  [########............] 42%  00:03 elapsed  00:04 left";
  // while the length is unknown, a running count of what was converted instead
  // of the bar: "[1/3] clip.avi  00:12 converted  00:03 elapsed".
  static std::string FormatLine(const BatchProgress& progress);

 private:
  void Redraw();
  std::string Fitted(const std::string& line) const;

  std::ostream& out_;
  bool terminal_;
  bool openFolder_;
  bool shutDown_;
  std::size_t columns_;
  int taskCount_ = 0;
  std::map<int, BatchProgress> running_;  // by task index
  std::map<int, int> lastTenth_;          // by task index, for the line mode
  int drawnLines_ = 0;
};

// "mm:ss", or "h:mm:ss" from one hour on.
std::string ClockText(int64_t milliseconds);

}  // namespace quadrel
