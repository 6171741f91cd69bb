/*
 * Builds the text for the end of a convert run: the terminal width, a reason line per job, a
 * one-word result per job and a table fitted to the terminal. PrintSummary collects the source
 * paths and the output paths of finished jobs, and shortens them with ShownNames. It sizes the two
 * name columns from the widest entry and the terminal width, then prints padded rows. After the
 * table it prints one line for each job that finished with warnings. Widths are measured with
 * TerminalWidth, not by byte counts.
 */
#include "cli/ConvertSummary.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>

#include "batch/ConsoleProgressView.h"
#include "batch/ReasonInPlainWords.h"
#include "batch/TerminalText.h"

namespace quadrel::cli {
namespace {

std::string Pad(const std::string& text, std::size_t columns) {
  const std::string fitted = FitText(text, columns);
  // Relies on FitText leaving the text no wider than columns; the padding is counted in display
  // width.
  return fitted + std::string(columns - TerminalWidth(fitted), ' ');
}

std::string SizeText(const std::string& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(std::filesystem::path(file), ec);
  if (ec) return "-";
  // Integer division truncates under each 10-unit threshold, so 15000 bytes shows as "14 KiB".
  if (size < 10 * 1024) return std::to_string(size) + " B";
  if (size < 10 * 1024 * 1024) return std::to_string(size / 1024) + " KiB";
  return std::to_string(size / (1024 * 1024)) + " MiB";
}

// Each path as its file name, or whole when another path has the same file name.
std::vector<std::string> ShownNames(const std::vector<std::string>& paths) {
  std::map<std::string, int> uses;
  for (const std::string& p : paths) ++uses[std::filesystem::path(p).filename().string()];
  std::vector<std::string> names;
  for (const std::string& p : paths) {
    const std::string name = std::filesystem::path(p).filename().string();
    // Empty paths, which unfinished jobs pass in as their output, show as "-".
    names.push_back(p.empty() ? "-" : uses[name] > 1 ? p : name);
  }
  return names;
}

}  // namespace

std::size_t TerminalColumns(int fd) {
  if (const char* env = std::getenv("COLUMNS")) {
    // A COLUMNS value that is not a number reads as 0 and is ignored, like any value outside
    // 20..1000.
    const long v = std::atol(env);
    if (v >= 20 && v <= 1000) return static_cast<std::size_t>(v);
  }
  winsize size{};
  if (isatty(fd) && ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col >= 20) return size.ws_col;
  return 100;
}

std::string FileAndReason(const std::string& file, const std::string& reason) {
  const std::string prefix = file + ": ";
  // The path is stripped only when the reason begins with "file: ": "a.mp4" with "a.mp4: Invalid
  // data" gives "a.mp4: " followed by the plain-words form of "Invalid data".
  const std::string rest = reason.rfind(prefix, 0) == 0 ? reason.substr(prefix.size()) : reason;
  return prefix + ReasonInPlainWords(rest);
}

std::string ResultText(const BatchJobResult& r) {
  if (r.Finished && r.Verdict.Outcome == JobOutcome::DoneWithWarnings) return "warnings";
  // A job that started, did not fail and did not finish was stopped; a job that never started
  // counts as failed.
  return r.Finished ? "ok" : r.Started && !r.Failed ? "stopped" : "failed";
}

void PrintSummary(std::ostream& out, const std::vector<BatchJobResult>& results, std::size_t columns) {
  std::vector<std::string> sources, outputs;
  for (const BatchJobResult& r : results) {
    sources.push_back(r.SourceFile);
    outputs.push_back(r.Finished ? r.DestFile : std::string());
  }
  const std::vector<std::string> sourceNames = ShownNames(sources);
  const std::vector<std::string> outputNames = ShownNames(outputs);
  // RESULT, SIZE and TIME are short; FILE and OUTPUT share what is left.
  constexpr std::size_t kResult = 8, kSize = 8, kTime = 7, kGaps = 8;
  // Starts at the widths of the FILE and OUTPUT headers.
  std::size_t fileWidth = 4, outputWidth = 6;
  for (std::size_t i = 0; i < results.size(); ++i) {
    fileWidth = std::max(fileWidth, TerminalWidth(sourceNames[i]));
    outputWidth = std::max(outputWidth, TerminalWidth(outputNames[i]));
  }
  // The fixed columns and the four two-space gaps take 31; with 100 columns the names share 100 -
  // 31 = 69, and at 51 columns or fewer they share 20.
  const std::size_t room = columns > kResult + kSize + kTime + kGaps + 20 ? columns - kResult - kSize - kTime - kGaps : 20;
  // The source column gives way first: the output's name is what the user looks for.
  while (fileWidth + outputWidth > room) (fileWidth > 12 || fileWidth >= outputWidth ? fileWidth : outputWidth)--;

  out << Pad("FILE", fileWidth) << "  " << Pad("RESULT", kResult) << "  " << Pad("OUTPUT", outputWidth) << "  "
      << Pad("SIZE", kSize) << "  TIME\n";
  for (std::size_t i = 0; i < results.size(); ++i) {
    const BatchJobResult& r = results[i];
    // TIME is the last column, so it is left unpadded.
    out << Pad(sourceNames[i], fileWidth) << "  " << Pad(ResultText(r), kResult) << "  "
        << Pad(outputNames[i], outputWidth) << "  " << Pad(r.Finished ? SizeText(r.DestFile) : "-", kSize) << "  "
        << (r.Started ? ClockText(r.ElapsedMs) : "-") << '\n';
  }
  for (const BatchJobResult& r : results)
    if (r.Finished && r.Verdict.Outcome == JobOutcome::DoneWithWarnings)
      out << "warnings: " << r.SourceFile << ": " << VerdictText(r.Verdict) << '\n';
}

}  // namespace quadrel::cli
