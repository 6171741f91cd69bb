/*
 * Prints batch progress to a console stream in one of two modes. On a terminal it keeps one line
 * per running job at the bottom and redraws them in place with ANSI cursor sequences; drawnLines_
 * counts how many lines are on screen. Elsewhere it appends a job's line only when its percentage
 * enters a new tenth. Each ended job gets a last line marked done, failed or stopped. BatchStarted
 * resets running_ and lastTenth_, the state kept for each task.
 */
#include "batch/ConsoleProgressView.h"

#include <cstdio>
#include <filesystem>
#include <ostream>

#include "batch/TerminalText.h"

namespace quadrel {

// 3725000 ms gives s = 3725, printed "1:02:05". 65000 ms gives "01:05". A negative value prints
// "00:00".
std::string ClockText(int64_t ms) {
  if (ms < 0) ms = 0;
  const int64_t s = ms / 1000;
  char text[32];
  if (s >= 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
  else
    std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(s / 60), static_cast<long long>(s % 60));
  return text;
}

ConsoleProgressView::ConsoleProgressView(std::ostream& out, bool terminal, bool openFolderAfter, bool shutDownAfter,
                                         std::size_t columns)
    : out_(out), terminal_(terminal), openFolder_(openFolderAfter), shutDown_(shutDownAfter), columns_(columns) {}

std::string ConsoleProgressView::Fitted(const std::string& line) const {
  // The last column stays free: a line that fills it makes some terminals wrap.
  return columns_ > 1 ? FitText(line, columns_ - 1) : line;
}

std::string ConsoleProgressView::FormatLine(const BatchProgress& p) {
  const std::string name = std::filesystem::path(p.Caption).filename().string();
  std::string line = p.ProgressText + " " + name + "  ";
  if (p.Percent >= 0) {
    constexpr int kWidth = 20;
    // The bar is 20 cells wide, so 37% fills 7 cells.
    const int filled = p.Percent * kWidth / 100;
    line += "[" + std::string(filled, '#') + std::string(kWidth - filled, '.') + "] ";
    line += std::to_string(p.Percent) + "%";
  } else {
    // CurrentDuration is in microseconds; dividing by 1000 gives the milliseconds ClockText takes.
    line += ClockText(p.CurrentDuration / 1000) + " converted";
  }
  line += "  " + ClockText(p.ElapsedMs) + " elapsed";
  if (p.Percent > 0 && p.Percent < 100) {
    // Extrapolated from this job alone: 30000 ms elapsed at 25% gives 30000 * 75 / 25 = 90000,
    // shown as "01:30 left". The guard above keeps 0 out of the divisor.
    const int64_t left = p.ElapsedMs * (100 - p.Percent) / p.Percent;
    line += "  " + ClockText(left) + " left";
  }
  return line;
}

void ConsoleProgressView::BatchStarted(int taskCount) {
  taskCount_ = taskCount;
  running_.clear();
  lastTenth_.clear();
  drawnLines_ = 0;
}

void ConsoleProgressView::ShowProgress(const BatchProgress& p) {
  running_[p.TaskIndex] = p;
  if (terminal_) {
    Redraw();
    return;
  }
  // An unknown length maps to -1, so such a job prints one line until it ends.
  const int tenth = p.Percent < 0 ? -1 : p.Percent / 10;
  auto it = lastTenth_.find(p.TaskIndex);
  if (it != lastTenth_.end() && it->second == tenth) return;
  lastTenth_[p.TaskIndex] = tenth;
  out_ << FormatLine(p) << '\n' << std::flush;
}

void ConsoleProgressView::JobEnded(const BatchJobResult& result) {
  auto it = running_.find(result.TaskIndex);
  BatchProgress last;
  if (it != running_.end()) {
    last = it->second;
    running_.erase(it);
  } else {
    last.Caption = result.SourceFile;
    last.ProgressText = ProgressCounterText(result.TaskIndex, taskCount_);
  }
  lastTenth_.erase(result.TaskIndex);
  if (result.Finished) last.Percent = 100;
  last.ElapsedMs = result.ElapsedMs;
  std::string line = FormatLine(last);
  line += result.Finished ? "  done" : result.Failed ? "  failed" : "  stopped";
  if (terminal_) {
    // The finished job's line stays above the lines of the running ones.
    if (drawnLines_ > 0) out_ << "\x1b[" << drawnLines_ << "F\x1b[J";
    drawnLines_ = 0;
    out_ << Fitted(line) << '\n';
    Redraw();
  } else {
    out_ << line << '\n' << std::flush;
  }
}

void ConsoleProgressView::BatchEnded() {
  // Clears the last drawn block so no progress lines stay under the batch's output.
  if (terminal_ && drawnLines_ > 0) out_ << "\x1b[" << drawnLines_ << "F\x1b[J" << std::flush;
  drawnLines_ = 0;
  running_.clear();
}

void ConsoleProgressView::Redraw() {
  // Returns to the top of the previous block; each line is cleared with ESC[2K before it is
  // rewritten.
  if (drawnLines_ > 0) out_ << "\x1b[" << drawnLines_ << "F";
  for (const auto& [task, p] : running_) out_ << "\x1b[2K" << Fitted(FormatLine(p)) << '\n';
  // Erases lines left over when fewer jobs run than at the last draw.
  out_ << "\x1b[J" << std::flush;
  drawnLines_ = static_cast<int>(running_.size());
}

}  // namespace quadrel
