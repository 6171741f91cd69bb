#pragma once
// Text on a terminal: how many columns it takes and how to cut it to fit.
#include <cstddef>
#include <string>

namespace quadrel {

// Columns a UTF-8 text takes on a terminal: wide (East Asian) characters count
// two, combining marks none.
std::size_t TerminalWidth(const std::string& utf8);
// The text cut to at most columns terminal columns, with "..." where it was cut.
std::string FitText(const std::string& utf8, std::size_t columns);

}  // namespace quadrel
