#pragma once
// The end of quadrel-cli convert: a line per job that did not finish and a table
// of every job (source, result, output, size, time) fitted to the terminal.
#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "batch/BatchProgress.h"
#include "batch/ReasonInPlainWords.h"

namespace quadrel::cli {

// The reason of a source that could not be added, before the engine's text.
inline constexpr const char* kCannotOpenText = "cannot open the source: ";

// The terminal's width in columns (COLUMNS, then the terminal itself; 100 otherwise).
std::size_t TerminalColumns(int fd);

// "FILE: reason" with the path written once (the engine's reasons often begin with it).
std::string FileAndReason(const std::string& file, const std::string& reason);

// "ok", "warnings", "stopped" or "failed".
std::string ResultText(const BatchJobResult& result);

// The table, at most columns wide. A file name that two rows share is shown with
// its folder, so the rows can be told apart.
void PrintSummary(std::ostream& out, const std::vector<BatchJobResult>& results, std::size_t columns);

}  // namespace quadrel::cli
