#pragma once
// The one rule for numbers typed into the format settings and stored in the settings
// file, shared by the settings dialog's checks and the option builder that reads the
// values: an integer is an optional sign and decimal digits; a decimal is the same
// with at most one "." among the digits. Blanks around the number are allowed.
// Nothing else is a number: no exponent ("1e3"), no hexadecimal ("0x10"), no "nan"
// or "inf", no digit grouping.
#include <cstdint>
#include <optional>
#include <string_view>

namespace quadrel {

std::optional<int64_t> ParseInteger(std::string_view text);
std::optional<double> ParseDecimal(std::string_view text);

}  // namespace quadrel
