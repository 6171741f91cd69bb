#include "cli/ConvertSummary.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>

#include "batch/ConsoleProgressView.h"

namespace quadrel::cli {
namespace {

// The code point starting at text[i] and its length in bytes (a stray byte is one
// character of its own).
char32_t DecodeAt(const std::string& text, std::size_t i, std::size_t& length) {
  const auto c = static_cast<unsigned char>(text[i]);
  length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  if (i + length > text.size()) length = 1;
  if (length == 1) return c;
  char32_t code = c & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  return code;
}

bool IsWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
         (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
}

bool IsCombining(char32_t c) { return (c >= 0x0300 && c <= 0x036F) || c == 0x200B; }

std::size_t CharWidth(char32_t c) { return IsCombining(c) ? 0 : IsWide(c) ? 2 : 1; }

std::string Pad(const std::string& text, std::size_t columns) {
  const std::string fitted = FitText(text, columns);
  return fitted + std::string(columns - TerminalWidth(fitted), ' ');
}

std::string SizeText(const std::string& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(std::filesystem::path(file), ec);
  if (ec) return "-";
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
    names.push_back(p.empty() ? "-" : uses[name] > 1 ? p : name);
  }
  return names;
}

}  // namespace

std::size_t TerminalWidth(const std::string& utf8) {
  std::size_t width = 0;
  for (std::size_t i = 0, length = 0; i < utf8.size(); i += length) width += CharWidth(DecodeAt(utf8, i, length));
  return width;
}

std::string FitText(const std::string& utf8, std::size_t columns) {
  if (TerminalWidth(utf8) <= columns) return utf8;
  if (columns < 4) return std::string(columns, '.');
  std::string kept;
  std::size_t width = 0;
  for (std::size_t i = 0, length = 0; i < utf8.size(); i += length) {
    const std::size_t w = CharWidth(DecodeAt(utf8, i, length));
    if (width + w > columns - 3) break;
    kept.append(utf8, i, length);
    width += w;
  }
  return kept + "...";
}

std::size_t TerminalColumns(int fd) {
  if (const char* env = std::getenv("COLUMNS")) {
    const long v = std::atol(env);
    if (v >= 20 && v <= 1000) return static_cast<std::size_t>(v);
  }
  winsize size{};
  if (isatty(fd) && ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col >= 20) return size.ws_col;
  return 100;
}

std::string ResultText(const BatchJobResult& r) {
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
  constexpr std::size_t kResult = 7, kSize = 8, kTime = 7, kGaps = 8;
  std::size_t fileWidth = 4, outputWidth = 6;
  for (std::size_t i = 0; i < results.size(); ++i) {
    fileWidth = std::max(fileWidth, TerminalWidth(sourceNames[i]));
    outputWidth = std::max(outputWidth, TerminalWidth(outputNames[i]));
  }
  const std::size_t room = columns > kResult + kSize + kTime + kGaps + 20 ? columns - kResult - kSize - kTime - kGaps : 20;
  while (fileWidth + outputWidth > room) (fileWidth >= outputWidth ? fileWidth : outputWidth)--;

  out << Pad("FILE", fileWidth) << "  " << Pad("RESULT", kResult) << "  " << Pad("OUTPUT", outputWidth) << "  "
      << Pad("SIZE", kSize) << "  TIME\n";
  for (std::size_t i = 0; i < results.size(); ++i) {
    const BatchJobResult& r = results[i];
    out << Pad(sourceNames[i], fileWidth) << "  " << Pad(ResultText(r), kResult) << "  "
        << Pad(outputNames[i], outputWidth) << "  " << Pad(r.Finished ? SizeText(r.DestFile) : "-", kSize) << "  "
        << (r.Started ? ClockText(r.ElapsedMs) : "-") << '\n';
  }
}

}  // namespace quadrel::cli
